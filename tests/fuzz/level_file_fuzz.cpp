// The level reader on any bytes: a bad file is refused with a LevelFileError naming the file and
// nothing else escapes; a level it accepts respects the counts a level may hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/level/level_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    LevelSpec level = ParseLevel(text, "fuzz/level.json");
    fuzz::Require(level.blocks.size() <= kMaxLevelBlocks, "block count within the cap");
    fuzz::Require(level.platforms.size() <= kMaxLevelPlatforms, "platform count within the cap");
    fuzz::Require(!level.players.empty(), "a level has stand points");
  } catch (const LevelFileError& e) {
    fuzz::Require(std::string(e.what()).rfind("fuzz/level.json: ", 0) == 0, "the message names the file");
    fuzz::Require(e.problem().size() < 1000, "the message is bounded");
  }
  return 0;
}
