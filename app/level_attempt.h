#pragma once
// One attempt at one level: the level played from its start, as a player reaches it (the level
// index saved in the record, owning the guns the set's earlier levels hand out), by a bot with a
// human's limits or by the idle control, headless, until the level is cleared or failed or the time
// limit has passed. Every attempt has an engine, a scene and a data folder of its own; nothing of
// one attempt is seen by the next.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/data/gun_type.h"
#include "game/debug/human_bot.h"

struct LevelSetSpec;

namespace app {

struct AttemptSetup {
  std::string levelSet;                            // the set the level belongs to
  int levelIndex = 0;                              // its index in the set's play order
  std::vector<GunType> guns{GunType::HandGun};     // owned
  GunType gun = GunType::HandGun;                  // held
  std::string group = "Ketch83Default";            // the experiment group of the record
  std::optional<HumanProfile> profile;             // who taps; nothing: the idle control
  std::uint32_t seed = 0;                          // of the engine's shared generator
  double limitS = 90;                              // simulated seconds from the level's start
  std::filesystem::path dataDir;                   // emptied and used for this attempt alone
};

enum class AttemptOutcome { Cleared, Failed, Unfinished, Restarted };

struct AttemptResult {
  AttemptOutcome outcome = AttemptOutcome::Unfinished;
  double seconds = 0;  // from the level's start to its end (or to the limit)
  int shots = 0;       // the bot's taps during the level
};

// The guns a player owns on reaching level `index` of `set`, and the one held: each boss level
// before it hands out the next gun not yet owned (in the game's reward order), and a claimed gun
// is held.
void GunsOnReaching(const LevelSetSpec& set, int index, std::vector<GunType>& owned, GunType& held);

// Plays one attempt. Raises std::runtime_error when the level cannot be played as asked (the game
// does not reach it, or starts another index).
AttemptResult PlayAttempt(const AttemptSetup& setup);

// Writes into `dataDir` the record of a returning player who has just reached level `levelIndex`
// owning `guns` and holding `gun`, in the experiment group `group` (the record's default when
// empty); throws when the file cannot be written.
void WriteReachedRecord(const std::filesystem::path& dataDir, int levelIndex, const std::vector<GunType>& guns,
                        GunType gun, const std::string& group = "");

const char* ToString(AttemptOutcome outcome);

}  // namespace app
