#pragma once
// The autoplay bot: plays levels through the real input path with a human's limits (a HumanBot of
// one profile, or none for the idle control that never taps), and keeps the figures of the run
// (levels started, cleared, failed, retried, timed out, frame costs, peak objects and memory). It
// stops asking for frames once the requested number of levels has ended. A level that runs past
// the time limit is ended by a retry, so that a level that can never end cannot stall a run.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/gun_type.h"
#include "game/debug/human_bot.h"

namespace engine {
class Engine;
}

struct AutoplayOptions {
  int levels = 10;                      // levels to play to their end
  std::optional<HumanProfile> profile;  // who taps; nothing: the idle control
  bool printLines = true;               // one line per ended level on standard output
  // Seconds of game time a level may run before the bot gives it up (it asks for a retry, which
  // ends the level, and counts it as timed out); 0 or less: no limit.
  float levelTimeLimit = 300;
};

class Autoplay {
 public:
  // A level as the bot met it at its start: its index in the set and the guns then owned and held.
  struct PlayedLevel {
    int index = 0;
    std::vector<GunType> guns;
    GunType gun = GunType::HandGun;
  };

  Autoplay(engine::Engine& engine, AutoplayOptions options);

  // True once `levels` levels have ended; the host stops its loop.
  bool done() const { return levelsEnded_ >= options_.levels; }
  int levelsStarted() const { return started_; }
  int levelsCleared() const { return cleared_; }
  int levelsFailed() const { return failed_; }
  int levelsRetried() const { return retried_; }
  // Levels given up at the time limit (counted among the retried ones too).
  int levelsTimedOut() const { return timedOut_; }
  int levelsEnded() const { return levelsEnded_; }
  long frames() const { return frames_; }
  double clearedShare() const { return levelsEnded_ ? static_cast<double>(cleared_) / levelsEnded_ : 0.0; }
  int taps() const { return bot_.taps(); }
  // Every level started, in order (the last may still be running).
  const std::vector<PlayedLevel>& played() const { return played_; }
  const HumanBot& bot() const { return bot_; }
  // The run's figures as a JSON object (profile, levels_started, levels_cleared, levels_failed,
  // levels_retried, levels_timed_out, cleared_share, taps, frames, wall_seconds, frame_ms_median, frame_ms_p99,
  // peak_objects, peak_rss_mb).
  std::string ReportJson() const;
  // Writes ReportJson to `file`; false when it cannot be written.
  bool WriteReport(const std::string& file) const;
  // The closing line: "autoplay: cleared C of N levels (P %)".
  std::string Summary() const;

  // ---- frame hooks ----
  void BeginFrame();
  void EndFrame();

 private:
  void Observe();

  engine::Engine& engine_;
  AutoplayOptions options_;
  HumanBot bot_;
  int started_ = 0, cleared_ = 0, failed_ = 0, retried_ = 0, levelsEnded_ = 0;
  int timedOut_ = 0;
  int seenEnded_ = 0;
  int outcome_ = 0;  // of the level being played: 0 none yet, 1 cleared, 2 failed, 3 retried, 4 timed out
  double levelSeconds_ = 0;  // game time of the level being played
  const void* levelSeen_ = nullptr;
  long frames_ = 0;
  size_t peakObjects_ = 0;
  double wallStart_ = 0;
  double frameStart_ = 0;
  std::vector<float> frameMs_;
  std::vector<PlayedLevel> played_;
};

// Creates the bot, hooks it into the engine's frames and provides it as a service
// (engine.Get<Autoplay>()). Install it after the input state and the UI, so that it sees each
// frame's applied events. The first form plays `levels` levels as the expert profile.
std::shared_ptr<Autoplay> InstallAutoplay(engine::Engine& engine, int levels);
std::shared_ptr<Autoplay> InstallAutoplay(engine::Engine& engine, const AutoplayOptions& options);
