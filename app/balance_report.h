#pragma once
// The figures of a balance run: every level's attempts by each human profile and by the idle
// control, turned into rates, medians and a plot. docs/balance.md describes the report.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/level_attempt.h"

namespace app {

// The name the idle control goes by among the players of a level.
inline constexpr const char* kIdlePlayer = "idle";

struct LevelTally {
  std::string set;    // the level set
  int index = 0;      // the level's index in the set's play order
  std::string file;   // the level file, relative to the levels folder
  std::vector<GunType> guns;
  GunType gun = GunType::HandGun;
  // Attempts by player: a profile's name, or kIdlePlayer.
  std::map<std::string, std::vector<AttemptResult>> attempts;

  // Share of `player`'s attempts that ended so (0 without attempts).
  double Rate(const std::string& player, AttemptOutcome outcome) const;
  // The median time from the level's start of the player's attempts that ended so; none if none did.
  std::optional<double> MedianSeconds(const std::string& player, AttemptOutcome outcome) const;
  // Mean taps per attempt of `player`.
  double MeanShots(const std::string& player) const;
};

struct BalanceRunInfo {
  int seeds = 0;
  std::uint32_t firstSeed = 0;
  double limitS = 90;
  double wallSeconds = 0;
  std::vector<HumanProfile> profiles;
};

// {"levels": [{"set", "index", "file", "guns", "gun", "clear_rate": {profile: rate},
// "fail_rate": {...}, "idle_clear_rate", "idle_fail_rate", "median_clear_s": {profile: s or null},
// "shots": {profile: mean taps}}, ...], "seeds", "first_seed", "limit_s", "wall_seconds",
// "profiles": {...}}. Rates are fractions from 0 to 1.
nlohmann::ordered_json BalanceReportJson(const std::vector<LevelTally>& levels, const BalanceRunInfo& info);

// A PNG of the clear rate by level, one panel per level set, a line per profile and one for the
// idle control. False (with the reason in `error`) when the file cannot be written.
bool DrawClearRatePlot(const std::vector<LevelTally>& levels, const BalanceRunInfo& info,
                       const std::filesystem::path& png, std::string& error);

}  // namespace app
