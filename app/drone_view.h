#pragma once
// Drawing and keyboard for the flight sandbox in a window: every visible part of the sandbox gets a
// mesh, every polyline a line, the sandbox's camera a lens, and the real keys drive its key source.
// A part whose modelPart is switched off (a hidden body) is not drawn.
// The camera starts in the chase view behind the first drone; V switches to its fixed places
// (where C moves it on) and back.
#include "engine/core/engine.h"

namespace drone {
class HeldKeys;
}

namespace app {

enum class DroneViewKind {
  Flight,      // one or a few drones: the sandbox's own camera places
  Population,  // a tuning population: the far clip plane reaches the whole grid
};

class DroneChaseCamera;

// Returns the chase camera (its `enabled()` tells which view is on), or null without a camera.
// `chaseView` false starts at the fixed places.
DroneChaseCamera* AttachDroneView(engine::Engine& engine, drone::HeldKeys& keys,
                                  DroneViewKind kind = DroneViewKind::Flight, bool chaseView = true);

}  // namespace app
