#pragma once
// Drawing and keyboard for the flight sandbox in a window: every visible part of the sandbox gets a
// mesh, every polyline a line, the sandbox's camera a lens, and the real keys drive its key source.
// A part whose modelPart is switched off (a hidden body) is not drawn.
#include "engine/core/engine.h"

namespace drone {
class HeldKeys;
}

namespace app {

enum class DroneViewKind {
  Flight,      // one or a few drones: the sandbox's own camera places
  Population,  // a tuning population: the far clip plane and the ground reach the whole grid
};

void AttachDroneView(engine::Engine& engine, drone::HeldKeys& keys, DroneViewKind kind = DroneViewKind::Flight);

}  // namespace app
