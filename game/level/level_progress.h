#pragma once
// The level number and the five-step progress row of the game screen.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"

class Data;

class LevelProgress : public engine::ComponentBase<LevelProgress> {
 private:
  // The objects it drives; the lists hold one entry per step, in step order.
  engine::Ref<engine::GameObject> _root;  // shown at the start of the game
  std::vector<engine::Ref<engine::Text>> _texts;            // the steps' numbers
  std::vector<engine::Ref<engine::GameObject>> _currents;   // the "current" marks
  std::vector<engine::Ref<engine::GameObject>> _nexts;      // the "next" marks
  std::vector<engine::Ref<engine::GameObject>> _completes;  // the "complete" marks
  engine::Ref<engine::Text> _levelText;  // may be absent

 public:
  // One step of the row: its three marks, shown as the step of the level progress view says
  // (level_progress_view.h), and its number.
  struct Step {
    engine::Ref<engine::GameObject> complete;
    engine::Ref<engine::GameObject> next;
    engine::Ref<engine::GameObject> current;
    engine::Ref<engine::Text> text;
  };
  // What the display drives: its root, the level number (may be absent) and the steps in order.
  struct Links {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Text> levelText;
    std::vector<Step> steps;
  };

  void Setup(const Links& links);
  void StartGame(Data& data);
  void StartLevel(Data& data);

};
