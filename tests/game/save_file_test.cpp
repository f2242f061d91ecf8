// The player's save file: first start, the exact line, bad files and members, and crash safety.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/storage.h"
#include "game/data/data.h"
#include "game/data/file_manager.h"
#include "game/data/user_data.h"

namespace fs = std::filesystem;

namespace {

// Each test puts UserData to work on real files in a scratch folder of its own. SetUp creates that
// folder and an Engine whose dataPath points to it; UserData::Load takes no path, so it finds the
// record through this setting. Write plants raw bytes where the record belongs, the record is then
// loaded, changed or saved, and Read brings the resulting bytes back for comparison. A save can
// still be under way when Save returns, so tests call WaitForSaves before they rely on the file or
// on the outcome of a write.
class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test runs that overlap, and the test name separates the tests
    // within one run.
    dir = fs::temp_directory_path() / ("tidefire-save-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::EngineOptions o;
    o.dataPath = dir.string();
    // With a fixed seed the draws from eng->random() repeat from run to run, so the share measured
    // in the interstitial test does not vary.
    o.seeded = true;
    o.seed = 7;
    eng = std::make_unique<engine::Engine>(o);
  }
  void TearDown() override {
    eng.reset();
    fs::remove_all(dir);
  }
  fs::path file() const { return dir / UserData::kPath; }
  void Write(const std::string& bytes) {
    fs::create_directories(file().parent_path());
    // Binary mode keeps the bytes exact, and the temporary stream closes at the end of the
    // statement, so the content is complete before a load opens the file.
    std::ofstream(file(), std::ios::binary) << bytes;
  }
  std::string Read() const {
    std::ifstream in(file(), std::ios::binary);
    // A file that cannot be opened gives an empty string here, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
};

TEST_F(SaveFileTest, FirstStartCreatesTheFoldersAndAFullRecord) {
  ASSERT_FALSE(fs::exists(dir / "SaveData"));
  double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  UserData u = UserData::Load();
  u.WaitForSaves();
  EXPECT_TRUE(fs::is_directory(dir / "SaveData/UserData"));
  // The choice from the list is not fixed by the test, so only membership is checked.
  EXPECT_NE(std::find(UserData::test0List.begin(), UserData::test0List.end(), u.test0), UserData::test0List.end());
  EXPECT_GE(u.installTime, before - 1);
  EXPECT_EQ(u.installVersion, TIDEFIRE_VERSION);
  EXPECT_EQ(u.skinName, "PlayerSkinDefault");
  // The test never calls Save, so a file that parses shows that Load itself asked for the write.
  auto saved = nlohmann::ordered_json::parse(Read());
  EXPECT_EQ(saved["test0"], u.test0) << "saved at once";
  EXPECT_EQ(Read().back(), '\n');
}

TEST_F(SaveFileTest, KnownRecordGivesTheExactLineAndReadsBackUnchanged) {
  UserData u;
  u.installVersion = "1.2";
  u.skinName = "PlayerSkinTiger";
  u.totalClearLevel = 21;
  u.level = 3;
  u.installTime = 1797974645.8298805;
  // The sum is the double 0.30000000000000004, which needs 17 significant digits. Written with
  // fewer, it would read back as another value and fail the exact comparison below.
  u.totalPlayTime = 0.1 + 0.2;
  u.gunType = GunType::MachineGun;
  u.gunTypes = {GunType::HandGun, GunType::MachineGun};
  u.test0 = "Ketch83Sort";
  // The comparison is on text, so member order and number format count too: sessionPlayTime must
  // appear as 0.0, and the gun types as the numbers 0 and 1.
  const std::string expected =
      R"({"os":"ANDROID","installVersion":"1.2","gdprAccepted":false,"canSkipGdprCheck":false,)"
      R"("skinName":"PlayerSkinTiger","totalStartLevel":0,"totalClearLevel":21,"totalFailLevel":0,"level":3,)"
      R"("loopLevel":0,"installTime":1797974645.8298805,"totalPlayTime":0.30000000000000004,"sessionPlayTime":0.0,)"
      R"("totalStartAd":0,"totalEndAd":0,"totalStartReward":0,"totalEndReward":0,"vibration":true,"gunType":1,)"
      R"("gunTypes":[0,1],"test0":"Ketch83Sort","test1":"","test2":"","test3":""})";
  u.Save();
  u.WaitForSaves();
  EXPECT_EQ(Read(), expected + "\n");
  UserData back = UserData::Load();
  EXPECT_EQ(back.installTime, u.installTime);
  EXPECT_EQ(back.totalPlayTime, u.totalPlayTime);
  EXPECT_EQ(back.gunTypes, u.gunTypes);
  // These flags are not members of the saved line; loading derives them from test0.
  EXPECT_TRUE(back.testKetch83Sort);
  EXPECT_FALSE(back.testKetch83Default);
}

// Every file the game did not write cleanly is moved aside byte for byte before the fresh or
// salvaged record is written; a file that is JSON keeps every member that can be read.
TEST_F(SaveFileTest, DamagedFilesAreMovedAsideAndWhatCanBeReadIsKept) {
  // The brackets balance, so this is valid JSON and the other member must survive. Code that
  // recursed once for each level could run out of stack here.
  const std::string deep =
      R"({"totalClearLevel":5,"level":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // This is well-formed JSON of about 1.4 million bytes, so its size alone decides that nothing is
  // salvaged.
  std::string manyGuns = R"({"totalClearLevel":5,"gunTypes":[)";
  for (int i = 0; i < 700000; ++i) manyGuns += "0,";
  manyGuns += "0]}";
  struct Case {
    const char* what;
    std::string bytes;
    int clears;  // totalClearLevel after the load: 0 when nothing is salvaged
  };
  // Rows that expect 5 spoil one member and leave totalClearLevel readable. The truncated and NaN
  // rows also contain a 5 but expect 0, because salvage needs text with the structure of one whole
  // object. 2147483648 is the first value above INT32_MAX, and 1e400 is beyond the range of a
  // double.
  const Case cases[] = {
      {"empty", "", 0},
      {"truncated", R"({"os":"ANDROID","totalClearLevel":5,"lev)", 0},
      {"random bytes", std::string("\x93\x07\xfe{\x01\"a", 7), 0},
      {"not an object", "[1,2,3]", 0},
      {"NaN is not JSON", R"({"totalClearLevel":5,"totalPlayTime":NaN})", 0},
      {"trailing bytes", R"({"totalClearLevel":5} {"totalClearLevel":6})", 0},
      {"a text not UTF-8", "{\"os\":\"\xff\xfe\",\"totalClearLevel\":5}", 5},
      {"a lone surrogate", R"({"test1":"ab\ud800cd","totalClearLevel":5})", 5},
      {"1e400 in a float member", R"({"totalPlayTime":1e400,"totalClearLevel":5})", 5},
      {"1e999 in a counter", R"({"totalFailLevel":1e999,"totalClearLevel":5})", 5},
      {"a negative level index", R"({"level":-4,"totalClearLevel":5})", 5},
      {"a negative counter", R"({"totalStartLevel":-1,"totalClearLevel":5})", 5},
      {"a counter beyond 32 bits", R"({"totalStartLevel":2147483648,"totalClearLevel":5})", 5},
      {"four gun types", R"({"gunTypes":[0,1,2,0],"totalClearLevel":5})", 5},
      {"nesting 100,000 deep", deep, 5},
      {"larger than the bound", manyGuns, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the folder also removes the copies set aside by earlier rows, so the count of one
    // below belongs to this row alone.
    fs::remove_all(dir / "SaveData");
    Write(c.bytes);
    engine::LogCapture log;
    UserData u = UserData::Load();
    u.WaitForSaves();
    EXPECT_EQ(u.totalClearLevel, c.clears);
    // A rejected value falls back to its default and is not clamped or cut: level -4 gives 0, and
    // four gun types give the single HandGun.
    EXPECT_EQ(u.level, 0);
    EXPECT_EQ(u.totalStartLevel, 0);
    EXPECT_EQ(u.gunTypes, std::vector<GunType>{GunType::HandGun});
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(file().parent_path()))
      if (e.path().filename().string().rfind("user_data.txt.bad-", 0) == 0) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u) << "moved aside once";
    std::ifstream in(aside[0], std::ios::binary);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing more than a million bytes, as
    // EXPECT_EQ would.
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == c.bytes) << "the copy holds the old bytes";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, file().string())) << "the warning names the file";
    for (const auto& line : log.lines()) EXPECT_LT(line.text.size(), 400u) << "warnings quote a bounded excerpt";
    auto rewritten = nlohmann::ordered_json::parse(Read());
    EXPECT_EQ(rewritten["totalClearLevel"], c.clears) << "the salvaged record is written";
    EXPECT_EQ(rewritten["test0"], u.test0);
  }
  fs::remove_all(dir / "SaveData");
  EXPECT_EQ(UserData::Load().totalClearLevel, 0) << "missing file";
  // Listing the folder throws if it does not exist, so this also relies on Load having created it
  // again.
  for (const auto& e : fs::directory_iterator(file().parent_path()))
    EXPECT_EQ(e.path().filename(), "user_data.txt") << "a missing file leaves nothing aside";
}

// A file that exists but cannot be read is never replaced: the run keeps its record in memory.
TEST_F(SaveFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
  fs::create_directories(file().parent_path());
  fs::create_symlink("user_data.txt", file());  // a link to itself: every open fails
  engine::LogCapture log;
  UserData u = UserData::Load();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file().string()));
  u.totalClearLevel = 9;
  u.Save();
  // An hour is far more than the longest back-off of 60 seconds, so waiting cannot be what keeps
  // this write from happening.
  u.RetrySave(3600);
  // Renaming a new file over the link would turn it into a regular file, so the link itself is
  // checked.
  EXPECT_TRUE(fs::is_symlink(file())) << "left untouched";
  EXPECT_TRUE(u.saveHealth().held);
  EXPECT_NE(u.saveProblem().find("cannot be read"), std::string::npos) << u.saveProblem();

  if (::geteuid() != 0) {  // the superuser reads every file whatever its mode
    fs::remove(file());
    Write(R"({"totalClearLevel":4})");
    fs::permissions(file(), fs::perms::none);
    UserData v = UserData::Load();
    // Access has to return before Read, which would otherwise give an empty string.
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Read(), R"({"totalClearLevel":4})") << "an unreadable file keeps its bytes";
    EXPECT_TRUE(v.saveHealth().held);
  }
}

// Counters read at their largest value stay there instead of wrapping.
TEST_F(SaveFileTest, CountersSaturate) {
  Write(R"({"totalStartLevel":2147483647,"totalClearLevel":2147483647,"totalFailLevel":2147483647,)"
        R"("totalStartAd":2147483647,"totalStartReward":2147483647,"level":2147483646})");
  Data data;
  // Index 2147483646 is the last one for this level count, so the start keeps it. The clear then
  // steps to 2147483647, which equals the count, and wraps to 0.
  data.StartLevel(2147483647, eng->random());
  data.user.ClearLevel(2147483647);
  data.user.FailLevel();
  data.user.StartAd();
  data.user.StartReward();
  for (std::int32_t v : {data.user.totalStartLevel, data.user.totalClearLevel, data.user.totalFailLevel,
                         data.user.totalStartAd, data.user.totalStartReward})
    EXPECT_EQ(v, INT32_MAX);
  EXPECT_EQ(data.user.level, 0) << "a clear of the last index wraps";
}

// A save that cannot be written keeps the record in memory, is retried on a doubling back-off and
// lands once the obstacle is gone; a level start is counted once however often the write fails.
TEST_F(SaveFileTest, AWriteThatFailsIsRetriedWithBackOff) {
  Data data;
  // The first save of the new record must be finished before its file is swapped for a folder, or
  // it could land in the middle of the swap.
  data.user.WaitForSaves();
  fs::remove(file());
  // A file cannot be renamed over a folder even by the superuser, so the write fails whoever runs
  // the test.
  fs::create_directories(file());  // a folder where the file should be
  engine::LogCapture log;
  for (int i = 0; i < 5; ++i) {
    EXPECT_NO_THROW(data.StartLevel(10, eng->random()));
    data.user.WaitForSaves();
  }
  EXPECT_EQ(data.user.totalStartLevel, 5) << "each start counted once";
  EXPECT_FALSE(data.user.saveProblem().empty());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << "the failure is logged once";
  EXPECT_EQ(data.user.saveHealth().failures, 1) << "saves asked for during the back-off wait for it";

  // One failure is already on record, with a back-off of 1. Each pass stops 0.01 s short of the
  // due time, where nothing may be tried, then adds 0.02 s to pass it clearly despite rounding.
  // That attempt fails and doubles the wait, with 64 cut to 60.
  std::vector<double> waits;
  for (int attempt = 0; attempt < 9; ++attempt) {
    waits.push_back(data.user.saveHealth().backoff);
    data.user.RetrySave(data.user.saveHealth().retryIn - 0.01);
    EXPECT_EQ(data.user.saveHealth().failures, attempt + 1) << "not yet due";
    data.user.RetrySave(0.02);
    data.user.WaitForSaves();
  }
  EXPECT_EQ(waits, (std::vector<double>{1, 2, 4, 8, 16, 32, 60, 60, 60}));

  fs::remove(file());
  // No back-off is longer than 60 seconds, so this one call makes the retry due.
  data.user.RetrySave(60);
  data.user.WaitForSaves();
  EXPECT_TRUE(data.user.saveProblem().empty());
  EXPECT_FALSE(data.user.saveHealth().pending);
  EXPECT_EQ(nlohmann::ordered_json::parse(Read())["totalStartLevel"], 5) << "the record in memory reached the file";
}

// Start-up cannot go on when the save folder cannot be made; the error names the folder.
TEST_F(SaveFileTest, AFolderThatCannotBeCreatedIsNamed) {
  std::ofstream(dir / "SaveData") << "in the way";
  try {
    UserData::CreateFolder(dir);
    FAIL() << "no error";
  } catch (const engine::StorageError& e) {
    // The error carries the first folder that could not be made, not the deeper UserData folder.
    EXPECT_EQ(e.path(), dir / "SaveData");
    EXPECT_NE(std::string(e.what()).find((dir / "SaveData").string()), std::string::npos);
  }
}

TEST_F(SaveFileTest, MissingMembersKeepDefaults) {
  Write(R"({"totalClearLevel":3})");
  UserData u = UserData::Load();
  EXPECT_EQ(u.totalClearLevel, 3);
  EXPECT_TRUE(u.vibration);
  EXPECT_EQ(u.gunTypes, std::vector<GunType>{GunType::HandGun});
  EXPECT_EQ(u.os, "ANDROID");
}

TEST_F(SaveFileTest, LevelIndexWrapsOnClearAndOnStart) {
  Data data;
  data.user.level = 4;
  data.user.ClearLevel(5);
  EXPECT_EQ(data.user.level, 0);
  EXPECT_EQ(data.user.totalClearLevel, 1);
  // An index beyond the level count restarts at 0; it is not reduced by remainder, which would
  // give 7 % 3 = 1.
  data.user.level = 7;
  data.StartLevel(3, eng->random());
  EXPECT_EQ(data.user.level, 0);
  EXPECT_EQ(data.user.totalStartLevel, 1);
  data.user.WaitForSaves();
  EXPECT_EQ(UserData::Load().totalStartLevel, 1) << "the start is saved";
}

TEST_F(SaveFileTest, InterstitialDecisionAfterARewardedAdvertisement) {
  UserData user;
  AdData ad;
  // A rewarded advertisement suppresses the interstitial for one start only: that start clears the
  // flag, and the next one shows it again.
  ad.prevRewardAd = true;
  ad.StartLevel(user, eng->random());
  EXPECT_FALSE(ad.interstitial);
  EXPECT_FALSE(ad.prevRewardAd);
  ad.StartLevel(user, eng->random());
  EXPECT_TRUE(ad.interstitial);
  user.testAd12 = true;
  int shown = 0;
  for (int i = 0; i < 2000; ++i) {
    ad.StartLevel(user, eng->random());
    shown += ad.interstitial ? 1 : 0;
  }
  // For 2000 even draws the standard deviation of the share is about 0.011, so the tolerance of
  // 0.05 is more than four of them.
  EXPECT_NEAR(shown / 2000.0, 0.5, 0.05);
}

TEST_F(SaveFileTest, MissingFileLoadIsLoggedWithItsFullPath) {
  engine::LogCapture log;
  EXPECT_FALSE(FileManager::Load("SaveData/none.txt"));
  // The path given was relative; the log must show it joined to the data folder.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "次のファイルが存在しません: " + (dir / "SaveData/none.txt").string()));
}

// A writer killed at any moment must leave either the previous record or the new one, never a
// torn file that would cost the player everything.
TEST_F(SaveFileTest, InterruptedWritesNeverLoseThePreviousRecord) {
  UserData base;
  base.test0 = "Ketch83Sort";
  base.test1 = std::string(20000, 'x');  // a long line makes a torn write likely without the fix
  base.totalClearLevel = 1;
  base.Save();
  // A complete record must be on disk before the first child starts, because a child may be killed
  // before it has written anything.
  base.WaitForSaves();
  std::mt19937 rng(1);
  for (int round = 0; round < 25; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child loops until it is killed and so never returns into the test framework. Its
      // counts start at 2, which leaves 1 to mean the record of the parent.
      UserData u = base;
      for (int i = 2;; ++i) {
        u.totalClearLevel = i;
        u.Save();
      }
    }
    ::usleep(static_cast<useconds_t>(200 + rng() % 3000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // With exceptions switched off a torn file gives a discarded value, so the failure can name
    // its round.
    auto parsed = nlohmann::ordered_json::parse(Read(), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "round " << round << ": torn save file";
    // Where the kill strikes is not known, so any count from 1 up is accepted. It may drop between
    // rounds, since each child starts again from base.
    ASSERT_GE(parsed["totalClearLevel"].get<int>(), 1);
    ASSERT_EQ(parsed["test1"].get<std::string>().size(), 20000u);
  }
  EXPECT_GE(UserData::Load().totalClearLevel, 1);
}

}  // namespace
