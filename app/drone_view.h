#pragma once
// Drawing and keyboard for the flight sandbox in a window: every visible part of the sandbox gets a
// mesh, every polyline a line, the sandbox's camera a lens, and the real keys drive its key source.
#include "engine/core/engine.h"

namespace drone {
class HeldKeys;
}

namespace app {

void AttachDroneView(engine::Engine& engine, drone::HeldKeys& keys);

}  // namespace app
