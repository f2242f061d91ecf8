#pragma once
// The level number and the five-step progress row of the game screen.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref_remap.h"
#include "engine/ui/text.h"

class Data;

class LevelProgress : public engine::ComponentBase<LevelProgress> {
 public:
  // One step of the row: the marks of a cleared level, of the next one and of the current one,
  // and the step's number.
  struct Step {
    engine::Ref<engine::GameObject> complete;
    engine::Ref<engine::GameObject> next;
    engine::Ref<engine::GameObject> current;
    engine::Ref<engine::Text> text;
  };
  // What the display drives: its root, the level number (may be absent) and the steps in order.
  struct Parts {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Text> levelText;
    std::vector<Step> steps;
  };

  void Setup(const Parts& parts);
  void StartGame(Data& data);
  void StartLevel(Data& data);

  void RemapRefs(engine::RefRemap& remap) override;

 private:
  engine::Ref<engine::GameObject> _root;
  std::vector<engine::Ref<engine::Text>> _texts;
  std::vector<engine::Ref<engine::GameObject>> _currents;
  std::vector<engine::Ref<engine::GameObject>> _nexts;
  std::vector<engine::Ref<engine::GameObject>> _completes;
  engine::Ref<engine::Text> _levelText;
};
