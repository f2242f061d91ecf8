/*
 * Moves the object between preset places and turns it towards the target again on each update.
 */
#include "game/drone/look_at.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "game/drone/key_state.h"

namespace drone {

void lookAt::Start() {
  // With no presets the starting place becomes the single one, so C leaves the object there.
  if (positions.empty()) positions.push_back(transform()->position());
  if (indx < 0 || indx >= static_cast<int>(positions.size())) indx = 0;
  transform()->set_position(positions[static_cast<size_t>(indx)]);
}

void lookAt::Update() {
  const KeyStateSource* keys = engine().Get<KeyStateSource>();
  if (keys && keys->GetKeyDown(DroneKey::C) && !positions.empty()) {
    // Wraps round: with three places, index 2 goes to 0.
    indx = (indx + 1) % static_cast<int>(positions.size());
    transform()->set_position(positions[static_cast<size_t>(indx)]);
  }
  if (target) transform()->LookAt(target->position());
}

}  // namespace drone
