#pragma once
// The two start-up overlays: a full-screen black cover and the parent of the consent dialog.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class UiManager : public engine::ComponentBase<UiManager> {
 public:
  // Shows both overlays.
  void Initialize();

  engine::Ref<engine::GameObject> black;
  engine::Ref<engine::GameObject> gdprRoot;

};
