// `tidefire balance [--seeds N] [--level-set NAME] [--levels N] [--report FILE] [--plot FILE]`: every
// level of the chosen set (or of every set) attempted by each human profile and by the idle control, once per
// seed, headless; prints a line per level and writes the JSON report and the PNG plot.
//
// Attempts run on `--threads` threads of this process (default: one per core). Each has an engine, a
// scene and a data folder of its own, and the game's shared instance is per thread, so the report is
// the same whatever the number of threads.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <condition_variable>
#include <mutex>

#include "app/assets_dir.h"
#include "app/balance_report.h"
#include "app/commands/option_checks.h"
#include "app/commands/subcommands.h"
#include "app/level_attempt.h"
#include "app/run_setup.h"
#include "engine/core/log.h"
#include "game/level/level_file.h"

namespace app::commands {

namespace {

namespace fs = std::filesystem;

struct BalanceArgs {
  int seeds = 5;
  std::string levelSet;  // empty: every set
  int levels = 0;        // only the first this many levels of each set; 0: all
  std::string report = "balance_report.json";
  std::string plot;      // empty: the report's name with .png
  int threads = 0;       // attempts played side by side; 0: one per core
};

std::string Clock(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

// The progress bar of a terminal: one line, redrawn in place.
void DrawBar(long done, long total, const std::string& what, double elapsed) {
  constexpr int kWidth = 30;
  const int filled = total ? static_cast<int>(kWidth * done / total) : kWidth;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kWidth - filled), '.');
  std::cout << "\r\033[K[" << bar << "] " << done << "/" << total << " attempts  " << what << "  " << Clock(elapsed)
            << std::flush;
}

std::string LevelLine(const LevelTally& t, const std::vector<HumanProfile>& profiles, int seeds, size_t setSize,
                      double seconds) {
  std::string line = t.set + " " + std::to_string(t.index + 1) + "/" + std::to_string(setSize) + " " + t.file + ":";
  auto count = [&](const std::string& player, AttemptOutcome o) {
    return static_cast<int>(t.Rate(player, o) * seeds + 0.5);
  };
  for (const HumanProfile& p : profiles)
    line += " " + p.name + " " + std::to_string(count(p.name, AttemptOutcome::Cleared)) + "/" + std::to_string(seeds);
  line += ", idle cleared " + std::to_string(count(kIdlePlayer, AttemptOutcome::Cleared)) + " failed " +
          std::to_string(count(kIdlePlayer, AttemptOutcome::Failed));
  char tail[48];
  std::snprintf(tail, sizeof tail, " (%.1f s into the run)", seconds);
  return line + tail;
}

int RunBalance(const Options& options, const BalanceArgs& args) {
  if (!PrepareDataFolder(options, "tidefire_balance.log")) return 1;
  // The game's own lines (advert loading, for one, complains at every quick level) would bury the
  // progress; the log file keeps them all.
  if (!options.logLevelGiven) engine::Log::SetConsoleLevel(engine::LogLevel::Off);

  const fs::path levelsRoot = (AssetsDir() / "levels").lexically_normal();
  std::vector<LevelSetSpec> sets;
  try {
    sets = ReadAllLevelSets(levelsRoot);
  } catch (const LevelFileError& e) {
    std::cerr << "tidefire: " << e.what() << "\n";
    return 1;
  }
  if (!args.levelSet.empty()) {
    std::vector<std::string> names;
    for (const LevelSetSpec& s : sets) names.push_back(s.名前);
    std::erase_if(sets, [&](const LevelSetSpec& s) { return s.名前 != args.levelSet; });
    if (sets.empty()) {
      std::cerr << "tidefire: --level-set: '" << args.levelSet << "' is not allowed: one of the level sets "
                << ListOfNames(names) << "\n";
      return 2;
    }
  }

  BalanceRunInfo info;
  info.seeds = args.seeds;
  info.firstSeed = options.seed.value_or(1);
  for (const std::string& name : HumanProfile::Names()) info.profiles.push_back(*HumanProfile::Named(name));
  std::vector<std::optional<HumanProfile>> players;
  players.emplace_back(std::nullopt);  // the idle control
  for (const HumanProfile& p : info.profiles) players.emplace_back(p);

  // The levels played of a set: its first `--levels`, or all.
  auto played = [&](const LevelSetSpec& s) {
    return args.levels > 0 ? std::min(s.levels.size(), static_cast<size_t>(args.levels)) : s.levels.size();
  };
  long total = 0;
  for (const LevelSetSpec& s : sets) total += static_cast<long>(played(s));
  total *= static_cast<long>(players.size()) * args.seeds;
  const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  const long cores = std::max(1u, std::thread::hardware_concurrency());
  const int threads = static_cast<int>(std::clamp<long>(args.threads > 0 ? args.threads : cores, 1, std::max(1L, total)));
  const fs::path attemptDir = fs::path(options.dataDir) / "balance-attempt";
  std::cout << "balance: " << total << " attempts (" << players.size() << " players, " << args.seeds
            << (args.seeds == 1 ? " seed" : " seeds") << ", at most " << AttemptSetup().limitS
            << " s each), " << threads << (threads == 1 ? " thread" : " threads") << std::endl;

  const auto begin = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(); };

  // Every attempt, in the report's order: by set, level, seed, then player. Attempts share nothing
  // (each has an engine, a scene and a data folder of its own, and an engine runs on one thread),
  // so they run on a few threads; results land in their own slots, so the report does not depend on
  // how many threads played it.
  struct Job {
    size_t level;  // index into `tallies`
    AttemptSetup setup;
    AttemptResult result;
    std::string error;
  };
  std::vector<LevelTally> tallies;
  std::vector<size_t> setSizes;
  std::vector<Job> jobs;
  for (const LevelSetSpec& set : sets)
    for (size_t i = 0; i < played(set); ++i) {
      LevelTally t;
      t.set = set.名前;
      t.index = static_cast<int>(i);
      t.file = set.levels[i].file.lexically_normal().lexically_relative(levelsRoot).generic_string();
      GunsOnReaching(set, t.index, t.guns, t.gun);
      for (int k = 0; k < args.seeds; ++k)
        for (const auto& player : players) {
          Job j;
          j.level = tallies.size();
          j.setup.levelSet = set.名前;
          j.setup.levelIndex = t.index;
          j.setup.guns = t.guns;
          j.setup.gun = t.gun;
          j.setup.profile = player;
          j.setup.seed = info.firstSeed + static_cast<std::uint32_t>(k);
          jobs.push_back(std::move(j));
        }
      tallies.push_back(std::move(t));
      setSizes.push_back(set.levels.size());
    }

  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0;
  long done = 0;
  std::vector<size_t> levelDone(tallies.size(), 0);
  const Job* failure = nullptr;
  auto work = [&](int id) {
    const fs::path dir = attemptDir / ("worker-" + std::to_string(id));
    for (;;) {
      Job* job;
      {
        std::lock_guard lock(mutex);
        if (failure || next == jobs.size()) return;
        job = &jobs[next++];
      }
      job->setup.dataDir = dir;
      try {
        job->result = PlayAttempt(job->setup);
      } catch (const std::exception& e) {
        job->error = e.what();
      }
      std::lock_guard lock(mutex);
      if (!job->error.empty() && !failure) failure = job;
      ++done;
      ++levelDone[job->level];
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (int id = 0; id < threads; ++id) pool.emplace_back(work, id);

  // Levels are reported in order as soon as all their attempts are in.
  const size_t perLevel = players.size() * static_cast<size_t>(args.seeds);
  size_t reported = 0;
  {
    std::unique_lock lock(mutex);
    while (reported < tallies.size() && !failure) {
      changed.wait_for(lock, std::chrono::milliseconds(250));
      while (reported < tallies.size() && levelDone[reported] == perLevel) {
        LevelTally& t = tallies[reported];
        for (size_t k = 0; k < perLevel; ++k) {
          const Job& j = jobs[reported * perLevel + k];
          t.attempts[j.setup.profile ? j.setup.profile->name : kIdlePlayer].push_back(j.result);
        }
        const std::string line = LevelLine(t, info.profiles, args.seeds, setSizes[reported], elapsed());
        std::cout << (terminal ? "\r\033[K" : "") << line << std::endl;
        ++reported;
      }
      if (terminal && reported < tallies.size())
        DrawBar(done, total, tallies[reported].set + " " + std::to_string(tallies[reported].index + 1) + "/" +
                                 std::to_string(setSizes[reported]),
                elapsed());
    }
  }
  for (std::thread& t : pool) t.join();
  if (failure) {
    if (terminal) std::cout << "\n";
    const LevelTally& t = tallies[failure->level];
    std::cerr << "tidefire: " << t.file << " (" << t.set << " level " << (t.index + 1) << "): " << failure->error
              << "\n";
    return 1;
  }
  std::error_code ec;
  fs::remove_all(attemptDir, ec);
  info.wallSeconds = elapsed();

  int code = 0;
  {
    std::ofstream out(args.report, std::ios::trunc);
    out << BalanceReportJson(tallies, info).dump(2) << "\n";
    if (!out) {
      std::cerr << "tidefire: could not write the report " << args.report << "\n";
      code = 1;
    }
  }
  const std::string plot = args.plot.empty() ? fs::path(args.report).replace_extension(".png").string() : args.plot;
  std::string error;
  if (!DrawClearRatePlot(tallies, info, plot, error)) {
    std::cerr << "tidefire: could not write the plot " << plot << ": " << error << "\n";
    code = 1;
  }
  char wall[64];
  std::snprintf(wall, sizeof wall, "%.1f s (%s)", info.wallSeconds, Clock(info.wallSeconds).c_str());
  std::cout << "balance: " << done << " attempts in " << wall << "; report " << args.report << ", plot " << plot
            << std::endl;
  engine::Log::SetFile({});
  return code;
}

}  // namespace

void AddBalanceCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand(
      "balance",
      "Play every level of a set (default: every set) with each human profile (novice, average, expert) and with "
      "the idle control (no taps), once per seed, headless; writes a JSON report and a PNG plot of clear rates");
  auto args = std::make_shared<BalanceArgs>();
  sub->add_option("--seeds", args->seeds, "Attempts per level and player, seeds --seed, --seed+1, ... (default 5; "
                                          "--seed defaults to 1 here)")
      ->check(WholePositive());
  sub->add_option("--level-set", args->levelSet,
                  "Only this level set (Default, Ketch83, Ketch83_Sort); default: every set");
  sub->add_option("--levels", args->levels, "Only the first N levels of each set (default: every level)")
      ->check(WholePositive());
  sub->add_option("--threads", args->threads,
                  "Attempts played side by side (default: the machine's cores); the report does not depend on it")
      ->check(WholePositive());
  sub->add_option("--report", args->report, "The JSON report (default: balance_report.json)");
  sub->add_option("--plot", args->plot, "The PNG plot of clear rate by level (default: the report's name with .png)");
  sub->parse_complete_callback([&run, args] {
    run = [args](const Options& options) { return RunBalance(options, *args); };
  });
}

}  // namespace app::commands
