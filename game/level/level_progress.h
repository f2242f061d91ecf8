#pragma once
// The level number and the five-step progress row of the game screen.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"

class Data;

class LevelProgress : public engine::ComponentBase<LevelProgress> {
 public:
  engine::Ref<engine::GameObject> _root;
  std::vector<engine::Ref<engine::Text>> _texts;
  std::vector<engine::Ref<engine::GameObject>> _currents;
  std::vector<engine::Ref<engine::GameObject>> _nexts;
  std::vector<engine::Ref<engine::GameObject>> _completes;
  engine::Ref<engine::Text> _levelText;  // may be absent

  void StartGame(Data& data);
  void StartLevel(Data& data);

};
