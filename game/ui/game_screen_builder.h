#pragma once
// Builds the game screens' scene content: both layouts of the in-level screen (regular and slim),
// the banners, the weapon list, the two reward windows with their overlay cameras, and wires them
// into `GameUiManager` and `EffectManager`. Also the drone prop of the stage transition and the
// tutorial cursor overlay. Everything drawn here is made in code.
#include "engine/core/engine.h"
#include "game/ui/game_ui_manager.h"

class EffectManager;
class DroneBody;
namespace engine {
class Camera;
}

// `parent` holds the screen canvas; `mainCamera` receives the reward windows' overlay cameras.
// Returns what was handed to `ui` (both layouts, whichever the manager later chooses).
GameUiManager::Links BuildGameScreens(engine::Scene& scene, engine::GameObject* parent, GameUiManager& ui,
                                      EffectManager& effect, engine::Camera* mainCamera);
// The drone with its rotors and animator (hidden until its descent), under `parent`.
DroneBody* BuildDroneProp(engine::Scene& scene, engine::GameObject* parent);
// A touch cursor overlay object under `parent` (its settings: "CursorSetting").
engine::GameObject* AddTutorialCursor(engine::Scene& scene, engine::GameObject* parent);
