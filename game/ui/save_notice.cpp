/*
 * Shows the user data's save problem on a panel for kShowSeconds of unscaled time, with Update
 * polling until start-up is over and there is a problem to report.
 */
#include "game/ui/save_notice.h"

#include "engine/core/engine.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"

void SaveNotice::Setup(engine::GameObject* panel, engine::Text* label) {
  _panel = panel;
  _label = label;
  if (panel) panel->SetActive(false);
}

void SaveNotice::Update() {
  if (_shown) {
    // _shown stays set, so a spent countdown leaves nothing more to do and the notice appears
    // once.
    if (_left <= 0) return;
    _left -= engine().time().unscaledDeltaTime();
    if (_left <= 0 && _panel) _panel->SetActive(false);
    return;
  }
  const GameManager* game = GameManager::instance();
  const Data* data = game ? game->data() : nullptr;
  // Shown once start-up is over, so that it is not spent behind the start-up cover.
  if (!data || data->process.initialize || data->user.saveProblem().empty()) return;
  _shown = true;
  _left = kShowSeconds;
  if (_label) _label->set_text(kPrefix + data->user.saveProblem());
  if (_panel) _panel->SetActive(true);
}
