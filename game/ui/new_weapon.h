#pragma once
// The "new weapon" badge of the reward overlay; hidden until the overlay shows it.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class NewWeapon : public engine::ComponentBase<NewWeapon> {
 private:
  engine::Ref<engine::GameObject> _root;

 public:
  // The badge object it hides.
  void Setup(engine::GameObject* root) { _root = root; }
  void Initialize() {
    if (engine::GameObject* r = _root.get()) r->SetActive(false);
  }
};
