#pragma once
// Finds the heaviest shipped level layout: the one with the most fighters, then the most blocks
// (crates included), then the most crates. With `withCrates`, only layouts with at least one crate
// count (of all layouts when none has one). A layout several sets play (by file) counts once,
// under the first set that lists it.
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/gun_type.h"

namespace bench {

struct HeaviestLayout {
  std::string levelSet;  // the set that plays it
  int levelIndex = 0;    // its index in that set's play order
  std::filesystem::path file;
  std::string name;
  int fighters = 0;
  int blocks = 0;  // every block, crates included
  int crates = 0;
  // What a player reaching it owns and holds (the guns the set's earlier levels hand out).
  std::vector<GunType> guns;
  GunType gun = GunType::HandGun;
};

// Reads every set below `levelsRoot`; raises LevelFileError for a bad file.
HeaviestLayout FindHeaviestLayout(const std::filesystem::path& levelsRoot, bool withCrates);

}  // namespace bench
