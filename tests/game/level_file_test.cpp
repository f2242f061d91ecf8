// Level and level-set files: a good file reads completely; every bad file names itself and the problem.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "game/level/level_file.h"

namespace fs = std::filesystem;

namespace {

// Feeds JSON text to ParseLevel and to the level-set readers, and checks both the values that come
// back and the wording of the errors. The good level below is parsed directly and later written to
// disk as a level that two sets share. The two refusal tests walk tables that pair a text with a
// fragment its LevelFileError must contain, under a made-up path that has to show up in the
// message. The set test builds its own folder in the temporary directory, while the last test
// reads the levels in the assets folder.
const char* kGood = R"({
  "name": "Two towers",
  "level": {"rewardType": "Guns", "gunType": "MachineGun"},
  "players": [
    {"user": true, "position": [0, 2, -6]},
    {"position": [4, 3, 6], "rotationY": 180, "modelType": "Boss", "gunType": 1, "shootPower": 25}
  ],
  "blocks": [
    {"kind": "Block", "position": [4, 1, 6], "size": [2, 2, 2], "破壊度": 1, "color": "#ff8800"},
    {"kind": "DestructibleBlock", "position": [0, 0.5, 0], "爆発半径": 4},
    {"kind": "Tnt", "position": [2, 0.5, 6], "敵吹飛力": [0, 80, 5], "mass": 0.5}
  ],
  "platforms": [{"position": [0, -0.5, 0], "size": [20, 1, 20], "color": "#336699cc"}],
  "water": {"center": [0, -1, 0], "size": [40, 2, 30]}
})";

TEST(LevelFile, GoodFileReadsEveryValue) {
  LevelSpec l = ParseLevel(kGood, "good.json");
  EXPECT_EQ(l.name, "Two towers");
  EXPECT_EQ(l.rewardType, RewardType::Guns);
  EXPECT_EQ(l.gunType, GunType::MachineGun);
  ASSERT_EQ(l.players.size(), 2u);
  EXPECT_TRUE(l.players[0].user);
  EXPECT_EQ(l.players[1].modelType, ModelType::Boss);
  // The file writes this gun as the number 1 and the level's own gun as the name "MachineGun", so
  // the reader has to take an enum in either form.
  EXPECT_EQ(l.players[1].gunType, GunType::MachineGun);
  EXPECT_FLOAT_EQ(l.players[1].shootPower, 25);
  EXPECT_FLOAT_EQ(l.players[1].recoilPower, 5) << "defaults for what is not written";
  ASSERT_EQ(l.blocks.size(), 3u);
  EXPECT_EQ(l.blocks[0].破壊度, 1);
  // The green byte of #ff8800 is hex 88, which is 136, so the channel is 136 / 255.
  EXPECT_NEAR(l.blocks[0].colour.g, 136 / 255.0, 1e-6);
  EXPECT_FLOAT_EQ(l.blocks[1].爆発半径, 4);
  // This block writes 爆発半径 but not 爆発力, so the 3000 is a default standing beside a value that was
  // read.
  EXPECT_FLOAT_EQ(l.blocks[1].爆発力, 3000);
  EXPECT_FLOAT_EQ(l.blocks[2].敵吹飛力.y, 80);
  // With eight digits the last pair is alpha: cc is 204, and 204 / 255 = 0.8.
  EXPECT_NEAR(l.platforms[0].colour.a, 0.8, 1e-6);
}

TEST(LevelFile, BadFilesAreReportedWithWhatIsWrong) {
  // The row with "yes" for user also lacks an enemy, yet must be reported for the wrong type, so
  // member types are checked before stand points are counted. In the "deep along z" row there is
  // no platform: stand points at -16 and 16, 32 m apart, are enough to make a level too big.
  const std::pair<std::string, std::string> cases[] = {
      {"{ not json", "not valid JSON"},
      {R"({"players": [{"position": [0,0,0]}]})", "no stand point for the player"},
      {R"({"players": [{"user": true, "position": [0,0,0]}]})", "no enemy stand point"},
      {R"({"players": [{"user": true, "position": [0,0]}, {"position": [1,0,0]}]})", "players[0].position: expected [x, y, z]"},
      {R"({"players": [{"user": "yes", "position": [0,0,0]}]})", "players[0].user: expected true or false"},
      {R"({"players": [{"user": true, "position": [0,0,0]}, {"position": [1,0,0]}],
           "blocks": [{"kind": "Barrel", "position": [0,0,0]}]})", "blocks[0].kind: expected one of Block, DestructibleBlock, Tnt"},
      {R"({"players": [{"user": true, "position": [0,0,0]}, {"position": [1,0,0]}],
           "blocks": [{"kind": "Tnt", "position": [0,0,0], "爆発力": "big"}]})", "blocks[0].爆発力: expected a number"},
      {R"({"players": [{"user": true, "position": [0,0,0]}, {"position": [1,0,0]}],
           "blocks": [{"kind": "Block", "position": [0,0,0], "colour": "#fff"}]})", "blocks[0].colour: unknown member"},
      {R"({"players": [{"user": true, "position": [0,0,0]}, {"position": [1,0,0]}],
           "platforms": [{"position": [0,0,0], "size": [45,1,5]}]})", "45.0 m wide along x"},
      {R"({"players": [{"user": true, "position": [0,0,-16]}, {"position": [0,0,16]}]})", "deep along z"},
      {R"({"players": [{"user": true, "position": [0,0,0]}, {"position": [1,0,0]}], "blcks": []})", "blcks: unknown member"},
  };
  for (const auto& [text, expected] : cases) {
    try {
      ParseLevel(text, "levels/Default/level_03.json");
      // Reached only when ParseLevel returns. An exception of another type is not caught here and
      // fails the whole test.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const LevelFileError& e) {
      EXPECT_NE(std::string(e.what()).find("levels/Default/level_03.json: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << "got: " << e.what();
    }
  }
}

// Hostile files: each is refused with one message naming the file and the member, quoting at
// most a short excerpt, without deep recursion or an uncaught number error.
TEST(LevelFile, HostileFilesAreRefusedWithOneBoundedMessage) {
  // The smallest valid cast, one user and one enemy, without outer braces so that it can be
  // spliced into a larger object. With it in place a refusal must come from the member under test.
  const std::string two = R"("players": [{"user": true, "position": [0,0,0]}, {"position": [1,0,0]}])";
  // The brackets balance, so this is well-formed JSON, and the expected messages complain about
  // the member's type, not about syntax.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string manyBlocks = "{" + two + R"(, "blocks": [)";
  for (int i = 0; i < 20000; ++i) manyBlocks += std::string(i ? "," : "") + R"({"kind": "Block", "position": [0,0,0]})";
  manyBlocks += "]}";
  std::string justOverTheCap = "{" + two + R"(, "blocks": [)";
  // The <= writes one block more than the cap: 301 for the 300 that the message names. The list of
  // 20000 above must fail with a different message, about the length of the list itself.
  for (size_t i = 0; i <= kMaxLevelBlocks; ++i)
    justOverTheCap += std::string(i ? "," : "") + R"({"kind": "Block", "position": [0,0,0], "size": [0.1,0.1,0.1]})";
  justOverTheCap += "]}";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"name": )" + deep + ", " + two + "}", "name: expected text, found [[[["},
      {R"({"players": [{"user": true, "position": )" + deep + R"(}, {"position": [1,0,0]}]})",
       "players[0].position: expected [x, y, z], found [[[["},
      {R"({"players": [{"user": true, "position": [0,1e999,0]}, {"position": [1,0,0]}]})",
       "players[0].position: number out of range: 1e999"},
      {R"({"name": ")" + std::string(100000, 'x') + R"(", )" + two + "}", "name: expected text"},
      {"{" + two + R"(, "name": 7)" + std::string(100000, '0') + "}", "name: expected text, found 7000"},
      {manyBlocks, "blocks: a list of 20000 items"},
      {justOverTheCap, "a level holds at most 300 blocks"},
      {"{" + two + R"(, "water": {"size": [1, "\ud800", 1]}})", "water.size: expected a number"},
  };
  for (const auto& [text, expected] : cases) {
    try {
      ParseLevel(text, "levels/Default/level_03.json");
      // Some of these texts are longer than 200000 characters, so the log gets just the beginning.
      ADD_FAILURE() << "accepted: " << text.substr(0, 80);
    } catch (const LevelFileError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the very start, so the path has to
      // open the message; the test above accepts it anywhere.
      EXPECT_EQ(what.rfind("levels/Default/level_03.json: ", 0), 0u) << what.substr(0, 200);
      EXPECT_NE(what.find(expected), std::string::npos) << "got: " << what.substr(0, 200);
      EXPECT_LT(what.size(), 300u) << "a bounded excerpt";
    }
  }
  std::string atTheCap = "{" + two + R"(, "blocks": [)";
  // With < in place of <= the list holds exactly kMaxLevelBlocks, which pins the limit from both
  // sides.
  for (size_t i = 0; i < kMaxLevelBlocks; ++i)
    atTheCap += std::string(i ? "," : "") + R"({"kind": "Block", "position": [0,0,0], "size": [0.1,0.1,0.1]})";
  atTheCap += "]}";
  EXPECT_EQ(ParseLevel(atTheCap, "cap.json").blocks.size(), kMaxLevelBlocks) << "the cap itself is allowed";
}

TEST(LevelFile, SetFileListsLevelsAndRefusesPathsOutsideTheFolder) {
  fs::path root = fs::temp_directory_path() / ("tidefire-levels-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // An ofstream does not create missing folders, so both must exist before the files are written.
  fs::create_directories(root / "A");
  fs::create_directories(root / "B");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before a reader opens it.
  std::ofstream(root / "A/one.json") << kGood;
  std::ofstream(root / "A/set.json") << R"({"名前": "A", "ルート名": "A", "破壊被弾数": 2, "levels": ["one.json"]})";
  // The path leaves B but stays under root, which is the boundary that counts. The same level may
  // also be listed twice.
  std::ofstream(root / "B/set.json") << R"({"名前": "B", "levels": ["../A/one.json", "../A/one.json"]})";
  auto sets = ReadAllLevelSets(root);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].名前, "A");
  EXPECT_EQ(sets[0].破壊被弾数, 2);
  EXPECT_EQ(sets[1].levels.size(), 2u) << "a set may reuse another set's levels in its own order";

  // Opening the file again replaces the earlier set. Seen from root/B, the first .. is root and
  // the second is already above it, so this path lies outside.
  std::ofstream(root / "B/set.json") << R"({"名前": "B", "levels": ["../../etc/passwd"]})";
  EXPECT_THROW(ReadLevelSet(root / "B/set.json", root), LevelFileError);
  std::ofstream(root / "B/set.json") << R"({"名前": "B", "levels": ["missing.json"]})";
  try {
    ReadLevelSet(root / "B/set.json", root);
    ADD_FAILURE();
  } catch (const LevelFileError& e) {
    // The name stays inside the root, so the failure comes from opening the level, and the message
    // must name that file and not just the set.
    EXPECT_NE(std::string(e.what()).find("missing.json: cannot open the file"), std::string::npos) << e.what();
  }
  fs::remove_all(root);
}

}  // namespace

namespace {

// An empty variable counts as unset. The null test has to come before the look at the first
// character, and the fallback is a path fixed at build time.
fs::path ShippedLevels() {
  const char* env = std::getenv("TIDEFIRE_ASSETS");
  return fs::path(env && *env ? env : TIDEFIRE_SOURCE_ASSETS) / "levels";
}

TEST(ShippedLevels, EverySetReadsAndHasABossInEveryBlockOfFive) {
  auto sets = ReadAllLevelSets(ShippedLevels());
  std::vector<std::string> names;
  for (const auto& set : sets) {
    names.push_back(set.名前);
    EXPECT_GE(set.levels.size(), 20u) << set.名前;
    // Only full groups of five are checked: a set of 23 levels is tested from 0, 5, 10 and 15, and
    // levels 20 to 22 are left out. One boss anywhere in a group is enough.
    for (size_t block = 0; block + 5 <= set.levels.size(); block += 5) {
      bool boss = false;
      for (size_t i = block; i < block + 5; ++i)
        for (const auto& p : set.levels[i].players) boss = boss || p.modelType == ModelType::Boss;
      EXPECT_TRUE(boss) << set.名前 << " levels " << block << ".." << block + 4;
    }
  }
  // Sorting makes the comparison independent of the reading order. The list is exact, so adding,
  // removing or renaming a shipped set means changing it here.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Default", "Ketch83", "Ketch83_Sort"}));
}

}  // namespace
