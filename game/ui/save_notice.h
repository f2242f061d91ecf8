#pragma once
// A small strip at the top of the screen that tells the player, once per run, that progress
// cannot be saved and why. It watches the shared game data each frame, shows the first problem
// (once start-up is over) for kShowSeconds of unscaled time and then stays hidden, even if the
// problem comes back.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"

class SaveNotice : public engine::ComponentBase<SaveNotice> {
 public:
  static constexpr float kShowSeconds = 6;
  static constexpr const char* kPrefix = "Progress cannot be saved: ";

  // `panel` is shown and hidden; `label` receives the message.
  void Setup(engine::GameObject* panel, engine::Text* label);
  void Update() override;

  // Whether the notice has been shown in this run.
  bool shown() const { return _shown; }
  // The panel is on screen now.
  bool showing() const { return _shown && _left > 0; }

 private:
  engine::Ref<engine::GameObject> _panel;
  engine::Ref<engine::Text> _label;
  bool _shown = false;
  float _left = 0;
};
