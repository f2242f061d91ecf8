#pragma once
// The in-level screen: the level label and progress row, and the retry, weapon, reward and
// vibration buttons that the level loop reads.
#include "engine/core/engine.h"

class GameUiManager;

namespace app {

void BuildGameScreen(engine::Scene& scene, engine::GameObject* parent, GameUiManager& ui);

}  // namespace app
