#pragma once
// The drone sandbox's developer panel, drawn with Dear ImGui over the window: the first drone's
// height, speed and distance to its route point, its six controllers' errors as live plots, the
// current view and route, and the keys. H hides and shows it. Only windows get it; a headless host
// has nothing to draw on.
namespace engine {
class AppHost;
}
namespace drone {
class droneFlight;
}

namespace app {

class DroneChaseCamera;

// False when the host has no window or the panel cannot start there (the reason is logged).
bool AttachDronePanel(engine::AppHost& host, drone::droneFlight& flight, const DroneChaseCamera* chase);

}  // namespace app
