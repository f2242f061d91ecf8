// CPU cost of submitting a frame of 500 lit meshes and 200 interface quads, with the null backend
// and (when a display is available) the GL backend, and the frame time of the demo scene in a
// window. Figures are printed last, one per line, as "name: value unit".
//
//   bench_render [--frames N] [--screenshot FILE [--size WxH]]   (save the demo scene after N frames)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/render/demo_scene.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_draw_list.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

// Fills the scene that both backends are timed on. Nothing in it is random, so the null and GL
// figures are for the same meshes and quads.
void BuildSubmitScene(Engine& engine) {
  Scene& scene = engine.scene();
  GameObject* camGo = scene.CreateGameObject("Main Camera");
  camGo->set_tag("MainCamera");
  camGo->AddComponent<Camera>();
  camGo->transform()->set_position({0, 12, -30});
  camGo->transform()->LookAt({0, 0, 0});
  GameObject* sunGo = scene.CreateGameObject("Sun");
  sunGo->AddComponent<Light>();
  sunGo->transform()->set_eulerAngles({50, -30, 0});
  std::vector<std::shared_ptr<Material>> mats;
  for (int i = 0; i < 8; ++i)
    mats.push_back(Material::Create({0.2f + 0.1f * static_cast<float>(i), 0.5f, 0.8f - 0.08f * static_cast<float>(i), 1}));
  // The meshes form a grid of 25 across, 5 deep and 4 high. For i = 130, x is 5 - 12 = -7, y is 1
  // * 1.2 and z is 0 * 1.5 - 3 = -3. Every third one is a sphere, and the eight materials are
  // dealt out in turn.
  for (int i = 0; i < 500; ++i) {
    GameObject* go = CreatePrimitive(scene, i % 3 == 0 ? PrimitiveType::Sphere : PrimitiveType::BevelledCube);
    go->transform()->set_position({static_cast<float>(i % 25 - 12), static_cast<float>(i / 125) * 1.2f,
                                   static_cast<float>((i / 25) % 5) * 1.5f - 3.0f});
    go->GetComponent<MeshRenderer>()->set_sharedMaterial(mats[static_cast<size_t>(i) % mats.size()]);
  }
  UiDrawList* ui = engine.Get<UiDrawList>();
  ui->Clear();
  // Twenty columns by ten rows of 24 x 36 quads, spaced 26 and 40 apart so that they do not
  // overlap. The last one, i = 199, starts at (494, 360).
  for (int i = 0; i < 200; ++i) {
    float x = static_cast<float>(i % 20) * 26.0f, y = static_cast<float>(i / 20) * 40.0f;
    ui->Add({x, y, x + 24, y + 36, 0, 0, 1, 1, 1, 1, 1, 0.8f, nullptr});
  }
}

// Sorts the caller's vector in place. An even count yields the upper of the two middle values: 1,
// 2, 3, 4 gives 3. The unit is whatever was put in, and main also passes milliseconds.
double MedianMicros(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Median wall time of RenderPipeline::Render over `frames` frames, after warm-up.
double TimeSubmit(RenderPipeline& pipeline, int frames) {
  // These renders are not timed, which keeps first-use costs out of the samples.
  for (int i = 0; i < 5; ++i) pipeline.Render();
  std::vector<double> t;
  for (int i = 0; i < frames; ++i) {
    auto a = Clock::now();
    pipeline.Render();
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - a).count());
  }
  return MedianMicros(t);
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 200;
  // The size applies to the screenshot run alone; the timed runs keep the default of their host
  // options.
  int width = 540, height = 960;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    // Text that is no number reads as 0 and is raised to 1, so the timed loops have at least one
    // sample.
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &width, &height);
  }
  Log::SetConsoleLevel(LogLevel::Warning);

  // Saving a picture replaces the benchmark: this branch returns before anything is timed, and the
  // exit code tells whether the file was saved.
  if (!screenshot.empty()) {
    Engine engine;
    AppHostOptions opts;
    opts.width = width;
    opts.height = height;
    auto host = AppHost::Create(engine, opts);
    BuildRenderDemoScene(engine);
    for (int i = 0; i < frames; ++i) host->RunFrame();
    bool ok = host->SaveScreenshot(screenshot);
    std::printf("screenshot: %s (%dx%d, %s)\n", ok ? screenshot.c_str() : "failed", host->renderWidth(),
                host->renderHeight(), host->headless() ? "headless" : "window");
    return ok ? 0 : 1;
  }

  double nullUs = 0, glUs = -1, windowMs = -1;
  int drawCalls = 0;
  {
    // Each run has its own scope, so its host and then its engine are destroyed before the next
    // pair is created.
    Engine engine;
    AppHostOptions opts;
    opts.headless = true;
    auto host = AppHost::Create(engine, opts);
    BuildSubmitScene(engine);
    host->RunFrame();
    nullUs = TimeSubmit(host->renderer(), frames);
    // The draw-call figure comes from this null-backend run, read after its last timed render.
    drawCalls = host->renderer().stats().drawCalls;
  }
  bool window = false;
  {
    Engine engine;
    AppHostOptions opts;
    // With vsync on, waiting for the display could be counted as submission time.
    opts.vsync = false;
    auto host = AppHost::Create(engine, opts);
    // A host can turn out headless although a window was asked for. `window` then stays false, and
    // both the demo run and the GL figures are skipped.
    if (!host->headless()) {
      window = true;
      BuildSubmitScene(engine);
      host->RunFrame();
      glUs = TimeSubmit(host->renderer(), frames);
    }
  }
  if (window) {
    Engine engine;
    AppHostOptions opts;
    opts.vsync = false;
    auto host = AppHost::Create(engine, opts);
    BuildRenderDemoScene(engine);
    for (int i = 0; i < 10; ++i) host->RunFrame();
    std::vector<double> t;
    // Here whole host frames are timed, not just the pipeline. The cap means the default of 200
    // frames gives 120 samples.
    for (int i = 0; i < std::min(frames, 120); ++i) {
      auto a = Clock::now();
      host->RunFrame();
      t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
    }
    windowMs = MedianMicros(t);
  }
  std::printf("submit_500_meshes_200_ui_null: %.1f us\n", nullUs);
  std::printf("draw_calls_per_frame: %d calls\n", drawCalls);
  if (window) {
    std::printf("submit_500_meshes_200_ui_gl: %.1f us\n", glUs);
    std::printf("demo_frame_time_window: %.2f ms\n", windowMs);
  } else {
    std::printf("submit_500_meshes_200_ui_gl: skipped (no display)\n");
  }
  return 0;
}
