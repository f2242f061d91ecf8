// `tidefire demo`: the engine's own test scene — a lit 3-D scene with fog and shadows, UI text in
// three scripts, and a button that changes colour and plays a sound when clicked.
#include <iostream>
#include <memory>

#include "app/commands/subcommands.h"
#include "app/run_setup.h"
#include "engine/platform/app_host.h"
#include "engine/render/demo_scene.h"
#include "engine/ui/ui_demo.h"
#include "engine/ui/ui_system.h"
#include "game/support/sound_manager.h"

namespace app::commands {

namespace {

int RunDemo(const Options& options) {
  if (!PrepareDataFolder(options, "tidefire_demo.log")) return 1;
  engine::Engine engine(EngineOptionsFor(options));
  engine::UiSystem::Install(engine);
  engine::AppHostOptions hostOptions;
  hostOptions.headless = options.headless;
  hostOptions.title = "Tidefire - engine demo";
  std::unique_ptr<engine::AppHost> host = engine::AppHost::Create(engine, hostOptions);
  engine::BuildRenderDemoScene(engine);
  auto* sound = engine.scene().CreateGameObject("SoundManager")->AddComponent<Tessel::SoundManager>();
  sound->assetRootPath = "Sounds";
  sound->Initialize();
  engine::BuildUiDemo(engine, [sound] { sound->PlaySe("reward"); });
  long frames = 0;
  while (!(options.frames && frames >= *options.frames) && host->RunFrame()) ++frames;
  if (!options.screenshot.empty() && !host->SaveScreenshot(options.screenshot)) {
    std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

void AddDemoCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand("demo", "The engine's test scene: lit 3-D shapes, UI text and a button that plays a sound");
  sub->parse_complete_callback([&run] { run = [](const Options& options) { return RunDemo(options); }; });
}

}  // namespace app::commands
