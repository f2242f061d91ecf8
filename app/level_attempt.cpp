/*
 * Plays a single level in a headless session and reports how it ended. The state a player would
 * arrive with is written as a saved record first, then the session starts from that record and is
 * stepped frame by frame until the level reports an ending or the time limit passes. The guns for
 * such a record can be worked out from the boss levels that come earlier in the set.
 */
#include "app/level_attempt.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "app/game_session.h"
#include "game/data/constant.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/flow/game_manager.h"
#include "game/level/level_file.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Start-up (consent check skipped, loading, the cover) takes well under this many frames.
constexpr long kStartFrameLimit = 60 * 30;

bool HasBoss(const LevelSpec& level) {
  return std::any_of(level.players.begin(), level.players.end(),
                     [](const LevelPlayerSpec& p) { return !p.user && p.modelType == ModelType::Boss; });
}


}  // namespace

// Starts again from the hand gun whatever the caller passed in. With boss levels at indexes 0 and
// 2, reaching index 3 adds two guns and holds the second, while reaching index 2 adds one, since
// the level being reached does not count.
void GunsOnReaching(const LevelSetSpec& set, int index, std::vector<GunType>& owned, GunType& held) {
  owned = {GunType::HandGun};
  held = GunType::HandGun;
  // An index past the end of the set counts the whole set; zero or less leaves just the hand gun.
  const int end = std::min<int>(index, static_cast<int>(set.levels.size()));
  for (int i = 0; i < end; ++i) {
    if (!HasBoss(set.levels[static_cast<size_t>(i)])) continue;
    for (GunType g : Constant::Shared().userGunTypes)
      if (std::find(owned.begin(), owned.end(), g) == owned.end()) {
        owned.push_back(g);
        held = g;
        // One gun per boss level. Once all are owned the search finds nothing, and the held gun
        // stays as it was.
        break;
      }
  }
}

AttemptResult PlayAttempt(const AttemptSetup& s) {
  std::error_code ec;
  // The folder is emptied before the record is written, and the record is written before the
  // session starts, because the game picks up its level index from there.
  fs::remove_all(s.dataDir, ec);
  WriteReachedRecord(s.dataDir, s.levelIndex, s.guns, s.gun, s.group);

  GameSessionOptions o;
  o.dataDir = s.dataDir.string();
  o.seed = s.seed;
  o.headless = true;
  // No remote values: the game plays with its own defaults whatever the environment says.
  o.remoteValues = (s.dataDir / "no_remote_values.json").string();
  o.dev = false;        // as players have it: no debug menu on the screen
  o.levelSet = s.levelSet;
  GameSession session(o);
  engine::Engine& engine = session.engine();
  HumanBot bot(engine, s.profile);
  // The hook holds a reference to the local bot, so frames may be run only while this function is
  // active.
  engine.AddHook(engine::FramePhase::Events, [&bot] { bot.Step(); });
  session.Start();

  const engine::Time& time = engine.time();
  GameManager* game = session.scene().game;
  // Negative until the level is seen running; the clock for the result starts then, so loading
  // time is not counted.
  double startedAt = -1;
  for (long frame = 0;; ++frame) {
    if (!session.RunFrame()) throw std::runtime_error("the game stopped before the attempt ended");
    Data* data = game->data();
    const LevelData* level = data ? &data->game.level : nullptr;
    if (startedAt < 0) {
      if (level && level->currentLevel) {
        if (data->user.level != s.levelIndex)
          throw std::runtime_error("the game started level index " + std::to_string(data->user.level) + ", not " +
                                   std::to_string(s.levelIndex));
        startedAt = time.realtimeSinceStartupAsDouble();
      } else if (frame > kStartFrameLimit) {
        throw std::runtime_error("the game did not start a level");
      }
      // The frame that finds the level started is not judged; outcomes are read from the next one
      // on.
      continue;
    }
    AttemptResult r;
    r.seconds = time.realtimeSinceStartupAsDouble() - startedAt;
    r.shots = bot.tapsThisLevel();
    // The order decides ties: a level cleared on the very frame the limit passes counts as
    // cleared, not unfinished.
    if (level->cleared) r.outcome = AttemptOutcome::Cleared;
    else if (level->failed) r.outcome = AttemptOutcome::Failed;
    else if (level->retry) r.outcome = AttemptOutcome::Restarted;
    else if (r.seconds >= s.limitS) r.outcome = AttemptOutcome::Unfinished;
    else continue;
    return r;
  }
}

const char* ToString(AttemptOutcome outcome) {
  switch (outcome) {
    case AttemptOutcome::Cleared: return "cleared";
    case AttemptOutcome::Failed: return "failed";
    case AttemptOutcome::Unfinished: return "unfinished";
    case AttemptOutcome::Restarted: return "restarted";
  }
  return "?";
}

void WriteReachedRecord(const fs::path& dataDir, int levelIndex, const std::vector<GunType>& guns, GunType gun,
                        const std::string& group) {
  UserData u;
  u.canSkipGdprCheck = true;
  u.level = levelIndex;
  u.totalStartLevel = levelIndex;
  // Started and cleared totals both equal the index, as if each earlier level had been won at the
  // first try: index 4 gives 4 and 4.
  u.totalClearLevel = levelIndex;
  u.gunTypes = guns;
  u.gunType = gun;
  if (!group.empty()) u.test0 = group;
  const fs::path file = dataDir / UserData::kPath;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::trunc);
  out << u.ToJson().dump() << "\n";
  // A file that could not be opened is noticed here too, as writing to it leaves the stream in its
  // error state.
  if (!out) throw std::runtime_error("cannot write the record " + file.string());
}

}  // namespace app
