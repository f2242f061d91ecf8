#pragma once
// The two start-up overlays: a full-screen black cover and the parent of the consent dialog.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class UiManager : public engine::ComponentBase<UiManager> {
 public:
  // The black cover and the parent of the consent dialog.
  struct Parts {
    engine::Ref<engine::GameObject> black;
    engine::Ref<engine::GameObject> gdprRoot;
  };

  void Setup(const Parts& parts) {
    black = parts.black;
    gdprRoot = parts.gdprRoot;
  }
  engine::GameObject* blackCover() const { return black.get(); }
  engine::GameObject* gdprParent() const { return gdprRoot.get(); }

  // Shows both overlays.
  void Initialize();

  void RemapRefs(engine::RefRemap& remap) override;

 private:
  engine::Ref<engine::GameObject> black;
  engine::Ref<engine::GameObject> gdprRoot;
};
