#pragma once
// The two start-up overlays: a full-screen black cover and the parent of the consent dialog.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class UiManager : public engine::ComponentBase<UiManager> {
 private:
  engine::Ref<engine::GameObject> black;     // a canvas of its own above every screen
  engine::Ref<engine::GameObject> gdprRoot;  // the consent dialog is made under it

 public:
  // The black cover and the parent of the consent dialog.
  struct Links {
    engine::Ref<engine::GameObject> black;
    engine::Ref<engine::GameObject> gdprRoot;
  };

  void Setup(const Links& links) {
    black = links.black;
    gdprRoot = links.gdprRoot;
  }

  // Shows both overlays.
  void Initialize();

  engine::GameObject* blackCover() const { return black.get(); }
  engine::GameObject* gdprParent() const { return gdprRoot.get(); }

};
