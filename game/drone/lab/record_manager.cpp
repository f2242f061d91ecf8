/*
 * Polls the R key once per update and flips the whole hideUI list together, passing over
 * references whose object no longer exists.
 */
#include "game/drone/lab/record_manager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/drone/key_state.h"

namespace drone {

void RecordManager::Update() {
  const KeyStateSource* keys = engine().Get<KeyStateSource>();
  if (keys && keys->GetKeyDown(DroneKey::R)) toggle();
}

void RecordManager::toggle() {
  // UIisHide still holds the old state here, so hidden objects get true.
  const bool show = UIisHide;
  for (auto& o : hideUI)
    if (engine::GameObject* g = o.get()) g->SetActive(show);
  UIisHide = !show;
}

}  // namespace drone
