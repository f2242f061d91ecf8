// The real frame of play, over whole levels of the heaviest shipped layout: the main scene as the
// game builds it (its screens, the null drawing backend, headless audio, the level loop), a bot
// with an expert's limits tapping screen positions through the input state (the event system, the
// input manager and the tap ray through the touched pixel, as a finger's taps go), and crates whose
// blasts show their effects. A frame is one host frame at the headless 1/60 s, timed from the
// frame after the level's set-up to the frame in which it is cleared or failed; the bot's own look
// at the screen is taken out of each frame's time. The level is played once per seed and the
// frames of all runs are pooled. When the heaviest layout has no crate, the heaviest layout with
// crates is measured too and each figure is the worse of the two.
//
// Fails (exit 1) when anything the game asks for is missing ("nothing at" in the log) or when no
// crate went off in any run, since then the figure would leave out the blasts.
// Prints its figures last: real_frame_median_ms and real_frame_p99_ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/assets_dir.h"
#include "app/game_session.h"
#include "app/level_attempt.h"
#include "bench/combat/heaviest_layout.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/combat/blocks.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/debug/human_bot.h"
#include "game/flow/game_manager.h"
#include "game/level/level.h"

// Further combat figures may be added by another file of this folder defining this function.
void RunCombatExtraBenches() __attribute__((weak));

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr double kLevelLimitS = 90;      // simulated seconds of one level, as a balance attempt has
constexpr long kStartFrameLimit = 60 * 30;  // start-up reaches the level well within this

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The value at rank ceil(q * n) of the sorted times (nearest rank).
double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  rank = std::clamp<size_t>(rank, 1, v.size());
  return v[rank - 1];
}

// Counts the log lines that report content the game asked for and did not find.
class MissingContentWatch {
 public:
  MissingContentWatch()
      : id_(engine::Log::AddListener([this](engine::LogLevel, std::string_view line) {
          if (line.find("nothing at") != std::string_view::npos) {
            if (missing_ == 0) first_.assign(line);
            ++missing_;
          }
        })) {}
  ~MissingContentWatch() { engine::Log::RemoveListener(id_); }
  MissingContentWatch(const MissingContentWatch&) = delete;
  MissingContentWatch& operator=(const MissingContentWatch&) = delete;
  int missing() const { return missing_; }
  const std::string& first() const { return first_; }

 private:
  int missing_ = 0;
  std::string first_;
  int id_;
};

struct LevelRun {
  std::vector<double> frameMs;
  const char* outcome = "unfinished";
  double levelSeconds = 0;
  int taps = 0;
  int cratesSetOff = 0;
  int crates = 0;
  size_t objectsAtEnd = 0;
};

LevelRun PlayLevel(const bench::HeaviestLayout& layout, std::uint32_t seed, const fs::path& dataDir,
                   int solverThreads) {
  std::error_code ec;
  fs::remove_all(dataDir, ec);
  app::WriteReachedRecord(dataDir, layout.levelIndex, layout.guns, layout.gun, "Ketch83Default");

  app::GameSessionOptions o;
  o.dataDir = dataDir.string();
  o.seed = seed;
  o.headless = true;
  o.remoteValues = (dataDir / "no_remote_values.json").string();  // the game's own defaults
  o.levelSet = layout.levelSet;
  o.pauseMenu = true;  // as `tidefire play` has it
  o.solverThreads = solverThreads;
  app::GameSession session(o);
  engine::Engine& engine = session.engine();
  HumanBot bot(engine, HumanProfile::Named("expert"));
  Clock::duration botTime{};
  engine.AddHook(engine::FramePhase::Events, [&bot, &botTime] {
    const auto t0 = Clock::now();
    bot.Step();
    botTime += Clock::now() - t0;
  });
  session.Start();

  const engine::Time& time = engine.time();
  GameManager* game = session.scene().game;
  LevelRun run;
  run.frameMs.reserve(static_cast<size_t>(kLevelLimitS * 60) + 1);
  std::vector<engine::Ref<Tnt>> crates;
  std::vector<bool> setOff;
  double startedAt = -1;
  for (long frame = 0;; ++frame) {
    const Clock::duration botBefore = botTime;
    const auto t0 = Clock::now();
    if (!session.RunFrame()) throw std::runtime_error("the game stopped during the level");
    const auto t1 = Clock::now();
    Data* data = game->data();
    LevelData* level = data ? &data->game.level : nullptr;
    if (startedAt < 0) {
      // The level's set-up frame belongs to the level change, not to play.
      if (level && level->currentLevel) {
        if (data->user.level != layout.levelIndex)
          throw std::runtime_error("the game started level index " + std::to_string(data->user.level));
        startedAt = time.realtimeSinceStartupAsDouble();
        for (Tnt* t : level->currentLevel->gameObject()->GetComponentsInChildren<Tnt>(true)) crates.emplace_back(t);
        setOff.assign(crates.size(), false);
      } else if (frame > kStartFrameLimit) {
        throw std::runtime_error("the game did not start a level");
      }
      continue;
    }
    run.frameMs.push_back(Ms((t1 - t0) - (botTime - botBefore)));
    for (size_t k = 0; k < crates.size(); ++k)
      if (Tnt* t = crates[k].get(); t && t->_used) setOff[k] = true;
    run.levelSeconds = time.realtimeSinceStartupAsDouble() - startedAt;
    if (level->cleared) run.outcome = "cleared";
    else if (level->failed) run.outcome = "failed";
    else if (level->retry) run.outcome = "restarted";
    else if (run.levelSeconds < kLevelLimitS) continue;
    break;
  }
  run.taps = bot.tapsThisLevel();
  run.crates = static_cast<int>(crates.size());
  run.cratesSetOff = static_cast<int>(std::count(setOff.begin(), setOff.end(), true));
  run.objectsAtEnd = engine.scene().objectCount();
  return run;
}

// Plays `layout` once per seed, adding its frames to `frames` and its crates set off to `cratesSetOff`.
void MeasureLayout(const bench::HeaviestLayout& layout, const fs::path& dir, int solverThreads,
                   std::vector<double>& frames, int& cratesSetOff) {
  std::printf("%s (%s, index %d): %d fighters, %d blocks, %d crates\n", layout.name.c_str(), layout.levelSet.c_str(),
              layout.levelIndex, layout.fighters, layout.blocks, layout.crates);
  for (std::uint32_t seed : kSeeds) {
    const fs::path dataDir = dir / (layout.levelSet + "-" + std::to_string(layout.levelIndex)) / std::to_string(seed);
    fs::create_directories(dataDir);
    engine::Log::SetFile(dataDir / "tidefire.log");  // the game logs to its data folder
    const LevelRun run = PlayLevel(layout, seed, dataDir, solverThreads);
    engine::Log::SetFile({});
    frames.insert(frames.end(), run.frameMs.begin(), run.frameMs.end());
    cratesSetOff += run.cratesSetOff;
    std::printf("  seed %u: %s after %.1f s, %zu frames, %d taps, %d of %d crates set off, %zu objects; "
                "median %.3f ms, p99 %.3f ms, worst %.3f ms\n",
                seed, run.outcome, run.levelSeconds, run.frameMs.size(), run.taps, run.cratesSetOff, run.crates,
                run.objectsAtEnd, Quantile(run.frameMs, 0.5), Quantile(run.frameMs, 0.99),
                Quantile(run.frameMs, 1.0));
  }
  std::printf("  all seeds: median %.3f ms, p99 %.3f ms\n", Quantile(frames, 0.5), Quantile(frames, 0.99));
}

}  // namespace

// The heaviest layout, and the heaviest with crates when that is another one (so that blasts are
// always in the figures); each figure is the worse of the two layouts'.
int main(int argc, char** argv) {
  int solverThreads = app::PlaySolverThreads();  // as `tidefire play` has them
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--solver-threads" && i + 1 < argc) {
      solverThreads = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_combat [--solver-threads N]   (default: as the game plays, %d)\n",
                   app::PlaySolverThreads());
      return 2;
    }
  }
  std::printf("solver threads: %d\n", solverThreads);
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  const fs::path levels = app::AssetsDir() / "levels";
  std::vector<bench::HeaviestLayout> layouts{bench::FindHeaviestLayout(levels, false)};
  if (bench::HeaviestLayout withCrates = bench::FindHeaviestLayout(levels, true); withCrates.file != layouts[0].file)
    layouts.push_back(std::move(withCrates));

  const fs::path dir = fs::temp_directory_path() / ("tidefire-bench-combat-" + std::to_string(::getpid()));
  MissingContentWatch watch;
  double median = 0, p99 = 0;
  int cratesSetOff = 0;
  for (const bench::HeaviestLayout& layout : layouts) {
    std::vector<double> frames;
    MeasureLayout(layout, dir, solverThreads, frames, cratesSetOff);
    median = std::max(median, Quantile(frames, 0.5));
    p99 = std::max(p99, Quantile(frames, 0.99));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);

  if (watch.missing() > 0) {
    std::fprintf(stderr, "bench_combat: %d lines of missing content, the first: %s\n", watch.missing(),
                 watch.first().c_str());
    return 1;
  }
  if (cratesSetOff == 0) {
    std::fprintf(stderr, "bench_combat: no crate went off, so no blast was measured\n");
    return 1;
  }
  if (RunCombatExtraBenches) RunCombatExtraBenches();
  std::printf("real_frame_median_ms: %.3f ms\n", median);
  std::printf("real_frame_p99_ms: %.3f ms\n", p99);
  return 0;
}
