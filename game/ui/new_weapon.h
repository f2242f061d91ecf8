#pragma once
// The "new weapon" badge of the reward overlay; hidden until the overlay shows it.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class NewWeapon : public engine::ComponentBase<NewWeapon> {
 public:
  engine::Ref<engine::GameObject> _root;
  void Initialize() {
    if (engine::GameObject* r = _root.get()) r->SetActive(false);
  }
};
