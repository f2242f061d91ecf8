/*
 * Shows a drone's figures, error plots and key list in a Dear ImGui window over the flight.
 * AttachDronePanel hands the panel to the host as its overlay; Open sets up the ImGui context and
 * its SDL and OpenGL backends, OnEvent feeds them input, and Draw samples the drone and builds the
 * window. Draw needs a successful Open first.
 */
#include "app/drone_panel.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <memory>

#include "app/drone_chase_camera.h"
#include "app/drone_figures.h"
#include "app/key_list.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_host.h"
#include "engine/platform/input_state.h"
#include "game/drone/drone_flight.h"
#include "game/drone/flight_scene.h"

namespace app {

namespace {

class DronePanel final : public engine::WindowOverlay {
 public:
  // Drone 0 is dereferenced here, so the flight must already have one; AttachDronePanel checks
  // that. The flight is held by reference and must outlive the panel.
  DronePanel(drone::droneFlight& flight, const DroneChaseCamera* chase)
      : flight_(flight), chase_(chase), sampler_(*flight.drone(0)) {}

  ~DronePanel() override {
    // The backends go before the context because they keep their state in it. After a failed Open
    // only the context is left to destroy.
    if (backendsUp_) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplSDL2_Shutdown();
    }
    if (context_) ImGui::DestroyContext(context_);
  }
  DronePanel(const DronePanel&) = delete;
  DronePanel& operator=(const DronePanel&) = delete;

  bool Open(void* sdlWindow, void* glContext) override {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the panel keeps no layout file
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
    if (!ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(sdlWindow), glContext)) return false;
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
      // backendsUp_ is still false here, so the destructor would skip the SDL backend; it has to
      // be shut down on the spot.
      ImGui_ImplSDL2_Shutdown();
      return false;
    }
    backendsUp_ = true;
    return true;
  }

  void OnEvent(const void* sdlEvent) override {
    ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(sdlEvent));
  }

  void Draw() override {
    const engine::InputState* input = flight_.engine().Get<engine::InputState>();
    if (input && input->GetKeyDown("h")) shown_ = !shown_;
    // Sampling comes before the shown_ test, so the plots have no gap when the panel is brought
    // back.
    const DroneFigures now = sampler_.Sample();
    history_.Push(now);
    // Leaving before the NewFrame calls means no ImGui frame is begun without its Render.
    if (!shown_) return;

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The position applies only the first time, so the user can drag the window; with no layout
    // file it starts here again on the next run.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::Begin("Drone", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    const drone::dronePilot& pilot = flight_.pilot(0);
    ImGui::Text("time %.1f s   route %s   view %s", flight_.engine().time().timeAsDouble(),
                pilot.onCircuit() ? "circuit" : "point", chase_ && chase_->enabled() ? "chase" : "fixed places");
    ImGui::Separator();
    ImGui::Text("height          %7.2f m", static_cast<double>(now.height));
    ImGui::Text("speed           %7.2f m/s", static_cast<double>(now.speed));
    ImGui::Text("to route point  %7.2f m", static_cast<double>(now.routeDistance));
    ImGui::Separator();
    ImGui::TextUnformatted("controller errors (last 4 s)");
    for (std::size_t i = 0; i < kControllerCount; ++i) {
      char value[32];
      std::snprintf(value, sizeof value, "%+.3f", static_cast<double>(now.errors[i]));
      // The offset makes the plot start at the oldest sample of the ring. FLT_MAX for both limits
      // lets ImGui fit each plot's scale to its own data.
      ImGui::PlotLines(kControllerNames[i], history_.errors(i), history_.count(), history_.offset(), value, FLT_MAX,
                       FLT_MAX, ImVec2(220, 34));
    }
    if (ImGui::CollapsingHeader("Keys", ImGuiTreeNodeFlags_DefaultOpen)) {
      for (const KeyUse& k : KeyList())
        if (std::string_view(k.where) == "drone fly") ImGui::BulletText("%-10s %s", k.keys, k.what);
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }

 private:
  drone::droneFlight& flight_;
  const DroneChaseCamera* chase_;
  DroneFigureSampler sampler_;
  DroneFigureHistory history_;
  ImGuiContext* context_ = nullptr;
  bool backendsUp_ = false;
  bool shown_ = true;
};

}  // namespace

bool AttachDronePanel(engine::AppHost& host, drone::droneFlight& flight, const DroneChaseCamera* chase) {
  // The drone count is tested before the panel is made because its constructor needs drone 0.
  if (host.headless() || flight.droneCount() == 0) return false;
  if (!host.SetOverlay(std::make_unique<DronePanel>(flight, chase))) {
    engine::Log::Warning("[drone fly] The developer panel cannot start in this window");
    return false;
  }
  return true;
}

}  // namespace app
