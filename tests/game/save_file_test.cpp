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
#include "game/data/data.h"
#include "game/data/file_manager.h"
#include "game/data/user_data.h"

namespace fs = std::filesystem;

namespace {

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-save-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::EngineOptions o;
    o.dataPath = dir.string();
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
    std::ofstream(file(), std::ios::binary) << bytes;
  }
  std::string Read() const {
    std::ifstream in(file(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
};

TEST_F(SaveFileTest, FirstStartCreatesTheFoldersAndAFullRecord) {
  ASSERT_FALSE(fs::exists(dir / "SaveData"));
  double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  UserData u = UserData::Load();
  EXPECT_TRUE(fs::is_directory(dir / "SaveData/UserData"));
  EXPECT_NE(std::find(UserData::test0List.begin(), UserData::test0List.end(), u.test0), UserData::test0List.end());
  EXPECT_GE(u.installTime, before - 1);
  EXPECT_EQ(u.installVersion, TIDEFIRE_VERSION);
  EXPECT_EQ(u.skinName, "PlayerSkinDefault");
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
  u.totalPlayTime = 0.1 + 0.2;
  u.gunType = GunType::MachineGun;
  u.gunTypes = {GunType::HandGun, GunType::MachineGun};
  u.test0 = "Ketch83Sort";
  const std::string expected =
      R"({"os":"ANDROID","installVersion":"1.2","gdprAccepted":false,"canSkipGdprCheck":false,)"
      R"("skinName":"PlayerSkinTiger","totalStartLevel":0,"totalClearLevel":21,"totalFailLevel":0,"level":3,)"
      R"("loopLevel":0,"installTime":1797974645.8298805,"totalPlayTime":0.30000000000000004,"sessionPlayTime":0.0,)"
      R"("totalStartAd":0,"totalEndAd":0,"totalStartReward":0,"totalEndReward":0,"vibration":true,"gunType":1,)"
      R"("gunTypes":[0,1],"test0":"Ketch83Sort","test1":"","test2":"","test3":""})";
  u.Save();
  EXPECT_EQ(Read(), expected + "\n");
  UserData back = UserData::Load();
  EXPECT_EQ(back.installTime, u.installTime);
  EXPECT_EQ(back.totalPlayTime, u.totalPlayTime);
  EXPECT_EQ(back.gunTypes, u.gunTypes);
  EXPECT_TRUE(back.testKetch83Sort);
  EXPECT_FALSE(back.testKetch83Default);
}

TEST_F(SaveFileTest, UnusableFileGivesAFreshRecordWrittenAtOnce) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"truncated", R"({"os":"ANDROID","totalClearLevel":5,"lev)"},
      {"not JSON", "hello there"},
      {"not UTF-8", "{\"os\":\"\xff\xfe\",\"totalClearLevel\":5}"},
      {"not an object", "[1,2,3]"},
  };
  for (const auto& [what, bytes] : cases) {
    Write(bytes);
    engine::LogCapture log;
    UserData u = UserData::Load();
    EXPECT_EQ(u.totalClearLevel, 0) << what;
    EXPECT_GT(log.lines().size(), 0u) << what << ": the problem is logged";
    auto rewritten = nlohmann::ordered_json::parse(Read());
    EXPECT_EQ(rewritten["test0"], u.test0) << what << ": the fresh record replaced the bad file";
  }
  fs::remove(file());
  EXPECT_EQ(UserData::Load().totalClearLevel, 0) << "missing file";
}

TEST_F(SaveFileTest, OneBadMemberKeepsItsDefaultAndTheRestLoads) {
  Write(R"({"totalClearLevel":"7","level":1e30,"totalFailLevel":2.5,"gunType":5,"gunTypes":[0,9],)"
        R"("vibration":false,"totalStartLevel":12,"skinName":"NoSuchSkin","test0":"Nonsense","unknown":{"x":1}})");
  engine::LogCapture log;
  UserData u = UserData::Load();
  EXPECT_EQ(u.totalClearLevel, 0);
  EXPECT_EQ(u.level, 0);
  EXPECT_EQ(u.totalFailLevel, 0);
  EXPECT_EQ(u.gunType, GunType::HandGun);
  EXPECT_EQ(u.gunTypes, std::vector<GunType>{GunType::HandGun});
  EXPECT_FALSE(u.vibration) << "good members still load";
  EXPECT_EQ(u.totalStartLevel, 12);
  EXPECT_EQ(u.skinName, "PlayerSkinDefault");
  EXPECT_NE(std::find(UserData::test0List.begin(), UserData::test0List.end(), u.test0), UserData::test0List.end());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 5) << "one warning per rejected member";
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
  data.user.level = 7;
  data.StartLevel(3, eng->random());
  EXPECT_EQ(data.user.level, 0);
  EXPECT_EQ(data.user.totalStartLevel, 1);
  EXPECT_EQ(UserData::Load().totalStartLevel, 1) << "the start is saved";
}

TEST_F(SaveFileTest, InterstitialDecisionAfterARewardedAdvertisement) {
  UserData user;
  AdData ad;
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
  EXPECT_NEAR(shown / 2000.0, 0.5, 0.05);
}

TEST_F(SaveFileTest, MissingFileLoadIsLoggedWithItsFullPath) {
  engine::LogCapture log;
  EXPECT_FALSE(FileManager::Load("SaveData/none.txt"));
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
  std::mt19937 rng(1);
  for (int round = 0; round < 25; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UserData u = base;
      for (int i = 2;; ++i) {
        u.totalClearLevel = i;
        u.Save();
      }
    }
    ::usleep(static_cast<useconds_t>(200 + rng() % 3000));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    auto parsed = nlohmann::ordered_json::parse(Read(), nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << "round " << round << ": torn save file";
    ASSERT_GE(parsed["totalClearLevel"].get<int>(), 1);
    ASSERT_EQ(parsed["test1"].get<std::string>().size(), 20000u);
  }
  EXPECT_GE(UserData::Load().totalClearLevel, 1);
}

}  // namespace
