#pragma once
// Lays copies of a template out on an xCount × xCount × xCount grid under its object, each layer
// turned a further `_rotation` degrees about the vertical axis; rebuilt every frame while `_refresh`
// is set, so the grid follows its settings as they are tuned.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"

class CubeLayout : public engine::ComponentBase<CubeLayout> {
 public:
  bool _refresh = false;
  engine::Ref<engine::GameObject> _prefab;
  int xCount = 1;
  float _rotation = 0;  // degrees per layer
  engine::Vector3 _size{1, 1, 1};

  // Removes every child (at the end of the frame) and places the grid of copies.
  void Rebuild();

  void Update() override;
};
