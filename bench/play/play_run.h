#pragma once
// The real game played headless by the autoplay bot, the same objects `tidefire play --headless
// --autoplay` builds, with every frame's main-thread allocations and wall time recorded.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench_play {

struct FrameRecord {
  long allocations = 0;  // on the main thread, during the frame
  double ms = 0;         // wall time of the frame
  int levelsEnded = 0;   // the game's count of ended levels after the frame
  bool playing = false;  // after the frame the level's play loop runs (not cleared, failed or retried)
};

struct PlayRunOptions {
  std::uint32_t seed = 1;
  long frames = 0;
  std::string dataDir;  // a fresh folder; the run leaves its save and log there
  // Asked before each frame: whether that frame's allocations record their call sites.
  std::function<bool(long frame)> recordSitesOn;
};

// Plays `frames` frames; false (with a line on stderr) when the game could not start.
bool PlayRun(const PlayRunOptions& options, std::vector<FrameRecord>& out);

}  // namespace bench_play
