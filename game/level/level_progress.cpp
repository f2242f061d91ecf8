/*
 * Puts the computed level label and step row on the game screen. Setup splits each step's links
 * into four parallel lists, StartGame shows the root, and StartLevel writes the view from
 * ComputeLevelProgress out by index, so Setup has to run first.
 */
#include "game/level/level_progress.h"

#include "game/data/data.h"
#include "game/level/level_progress_view.h"

void LevelProgress::Setup(const Links& links) {
  _root = links.root;
  _levelText = links.levelText;
  _texts.clear();
  _currents.clear();
  _nexts.clear();
  _completes.clear();
  for (const Step& step : links.steps) {
    _completes.push_back(step.complete);
    _nexts.push_back(step.next);
    _currents.push_back(step.current);
    _texts.push_back(step.text);
  }
}

void LevelProgress::StartGame(Data&) {
  if (_root) _root->SetActive(true);
}

void LevelProgress::StartLevel(Data& data) {
  LevelProgressView v = ComputeLevelProgress(data.user.totalClearLevel, data.user.testSlimUi);
  if (engine::Text* t = _levelText.get()) t->set_text(v.levelText);
  // An index past the list or an empty reference is skipped, so a row linked with fewer steps
  // still updates those it has.
  auto show = [](const std::vector<engine::Ref<engine::GameObject>>& list, size_t i, bool on) {
    if (i < list.size())
      if (engine::GameObject* go = list[i].get()) go->SetActive(on);
  };
  for (size_t i = 0; i < v.steps.size(); ++i) {
    if (i < _texts.size())
      if (engine::Text* t = _texts[i].get()) t->set_text(v.steps[i].text);
    show(_currents, i, v.steps[i].current);
    show(_nexts, i, v.steps[i].next);
    show(_completes, i, v.steps[i].complete);
  }
}

