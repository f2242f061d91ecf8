// `tidefire proto [--level N] [--autoplay]`: the prototype scene of three one-touch levels, in a window by
// default. Tap (or click) to play; keys 1 to 3 jump to a level. The common options apply:
// --headless, --frames N, --screenshot FILE, --data-dir, --seed, --dev (frame-rate readout and
// dynamic resolution).
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/commands/option_checks.h"
#include "app/commands/subcommands.h"
#include "app/run_setup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_host.h"
#include "engine/ui/ui_system.h"
#include "game/framework/proto_autoplay.h"
#include "game/framework/proto_scene.h"
#include "game/framework/sample_manager.h"
#include "game/support/drawing_resolution_host.h"
#include "game/support/fps_view.h"

namespace app::commands {

namespace {

volatile std::sig_atomic_t g_protoInterrupted = 0;
void OnProtoSignal(int) { g_protoInterrupted = 1; }

struct ProtoArgs {
  int level = 1;  // the level to begin with, 1-based
  bool autoplay = false;
};

int RunProto(const Options& options, const ProtoArgs& args) {
  if (!PrepareDataFolder(options, "tidefire_proto.log")) return 1;
  engine::Engine engine(EngineOptionsFor(options));
  // The UI goes in before the host so that its draw list is built before the frame is drawn.
  engine::UiSystem::Install(engine);
  engine::AppHostOptions hostOptions;
  hostOptions.headless = options.headless;
  hostOptions.title = "Tidefire prototypes";
  std::unique_ptr<engine::AppHost> host = engine::AppHost::Create(engine, hostOptions);

  proto::ProtoScene scene = proto::BuildProtoScene(engine, args.level - 1);
  if (args.autoplay) {
    auto* bot = engine.scene().CreateGameObject("ProtoAutoplay")->AddComponent<proto::ProtoAutoplay>();
    bot->manager = scene.manager;
    bot->missEvery = 3;
  }
  if (options.dev) {
    Tessel::AddFpsView(engine.scene(), nullptr);
    Tessel::AddFrameRateGuard(engine.scene(), *host);
  }

  std::signal(SIGINT, OnProtoSignal);
  std::signal(SIGTERM, OnProtoSignal);
  long frames = 0;
  while (!g_protoInterrupted) {
    if (options.frames && frames >= *options.frames) break;
    if (!host->RunFrame()) break;
    ++frames;
  }
  engine::Log::Info("Stopped after {} frames", frames);
  int code = 0;
  if (!options.screenshot.empty()) {
    if (host->SaveScreenshot(options.screenshot)) {
      engine::Log::Info("Screenshot saved to {}", options.screenshot);
    } else {
      std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
      code = 1;
    }
  }
  engine.scene().Clear();
  engine::Log::SetFile({});
  return code;
}

}  // namespace

void AddProtoCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand("proto", "Play the prototype scene of three one-touch levels (keys 1-3 jump)");
  auto args = std::make_shared<ProtoArgs>();
  sub->add_option("--level", args->level, "Level to begin with, 1 to 3 (default 1)")->check(WholeNumber(1, 3))->type_name("N");
  sub->add_flag("--autoplay", args->autoplay, "Let a bot tap (it misses one level in three on purpose)");
  sub->parse_complete_callback([&run, args] {
    run = [args](const Options& options) { return RunProto(options, *args); };
  });
}

}  // namespace app::commands
