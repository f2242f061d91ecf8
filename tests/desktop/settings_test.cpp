// The desktop settings file: bad files are mended member by member and written back, good files
// are left as they are, and writes are owner-only, crash-safe and never follow a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/log.h"
#include "game/data/settings.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // Process id and test name together keep tests apart when they run at the same time; leftovers
  // of an earlier run under the same name are cleared first.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-settings-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path file() const { return dir / Settings::kFileName; }
  // The stream is a temporary: it replaces the old content and is closed at the end of the
  // statement, so a Load that follows sees the whole text.
  void Write(const std::string& bytes) const { std::ofstream(file(), std::ios::binary) << bytes; }
  std::string Read() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Counts the direct entries, folders included but not what is inside them.
  int FilesInDir() const { return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
  fs::path dir;
};

TEST_F(SettingsTest, BadFilesAreMendedAndWrittenBackGoodOnesAreLeftAlone) {
  struct Case {
    const char* what;
    const char* text;
    Settings expected;
    bool mended;
  };
  const Settings d;
  // A member of the wrong kind falls back to its default alone, so musicVolume 0.3 survives beside
  // a bad soundVolume, and the number 1 does not pass for true. Numbers out of range go to the
  // nearest end: 4 becomes 1 and -0.5 becomes 0. A missing member takes its default without
  // counting as a fault.
  const Case cases[] = {
      {"not JSON", "{\"soundVolume\": 0.5,", d, true},
      {"not an object", "[0.5, 0.5]", d, true},
      {"wrong kinds", R"({"soundVolume":"loud","musicVolume":0.3,"muted":1,"fullscreen":null})",
       {d.soundVolume, 0.3f, false, false}, true},
      {"out of range", R"({"soundVolume":4,"musicVolume":-0.5,"muted":true})", {1.0f, 0.0f, true, false}, true},
      {"members missing", R"({"muted":true})", {d.soundVolume, d.musicVolume, true, false}, false},
      {"all set", R"({"soundVolume":0.3,"musicVolume":0.9,"muted":true,"fullscreen":true})", {0.3f, 0.9f, true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.text);
    // A new capture for each case, so that the warning count of zero below is not upset by an
    // earlier case.
    engine::LogCapture log;
    const Settings s = Settings::Load(dir);
    EXPECT_EQ(s, c.expected);
    if (c.mended) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "settings.json"));
      // Starts false, so that a true afterwards must come from FromJson.
      bool clean = false;
      EXPECT_EQ(Settings::FromJson(Read(), &clean), c.expected);  // written back, and now reads cleanly
      EXPECT_TRUE(clean);
    } else {
      EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
      // Byte for byte the same: members that are missing are not filled in on disk either.
      EXPECT_EQ(Read(), c.text);
    }
  }
  fs::remove(file());
  EXPECT_EQ(Settings::Load(dir), d);  // no file: the defaults, and nothing written
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsTest, SavingIsOwnerOnlyLeavesNoTemporaryFileAndReplacesALinkWithoutFollowingIt) {
  const fs::path elsewhere = dir / "elsewhere.txt";
  std::ofstream(elsewhere) << "keep me";
  // The settings name is a link to another file, so a save that wrote through it would overwrite
  // "keep me".
  fs::create_symlink(elsewhere, file());
  Settings s;
  s.musicVolume = 0.2f;
  s.muted = true;
  ASSERT_TRUE(s.Save(dir));
  EXPECT_FALSE(fs::is_symlink(file()));
  EXPECT_EQ(Settings::Load(dir), s);
  std::ifstream in(elsewhere);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "keep me");
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(FilesInDir(), 2);  // the settings and the untouched file

  // A target that cannot be replaced (a folder in its place): a clear error, nothing left behind.
  fs::remove(file());
  // The folder is not empty, so it cannot simply be swapped for a file.
  fs::create_directories(file() / "inside");
  engine::LogCapture log;
  EXPECT_FALSE(s.Save(dir));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file().string()));
  EXPECT_TRUE(fs::is_directory(file() / "inside"));
  // The folder and elsewhere.txt; a leftover temporary file would make three.
  EXPECT_EQ(FilesInDir(), 2);
}

// Mangled files of every kind (cut, bytes changed, bytes inserted) never raise and always give
// volumes inside 0..1.
TEST(SettingsMangled, AnyBytesGiveUsableSettings) {
  const std::string good = Settings{0.3f, 0.9f, true, true}.ToJson();
  // A fixed seed gives the same 3000 texts on each run, so a failure can be repeated.
  std::mt19937 random(20261225);
  engine::LogCapture quiet;
  for (int i = 0; i < 3000; ++i) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    // A cut at position 0 empties the text. The edits then stop, since a remainder by size 0 is
    // undefined, and the empty text is tested as it is.
    for (int k = 0; k < edits && !text.empty(); ++k) {
      const size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text.resize(at); break;
        case 1: text[at] = static_cast<char>(random() % 256); break;
        default: text.insert(at, 1, static_cast<char>(random() % 256)); break;
      }
    }
    Settings s;
    ASSERT_NO_THROW(s = Settings::FromJson(text)) << text;
    // A NaN would fail here too, because it compares false with everything.
    ASSERT_GE(s.soundVolume, 0.0f);
    ASSERT_LE(s.soundVolume, 1.0f);
    ASSERT_GE(s.musicVolume, 0.0f);
    ASSERT_LE(s.musicVolume, 1.0f);
  }
}

TEST(SettingsSteps, VolumesMoveInTenthsInsideZeroToOne) {
  struct Case {
    float from;
    int steps;
    float to;
  };
  // Steps stop at the ends: 0.9 with three steps up gives 1.0, not 1.2, and 0.1 with two down
  // gives 0. A volume between tenths lands on a whole tenth: 0.33 one step up is 0.4, not 0.43.
  for (Case c : {Case{0.8f, 1, 0.9f}, Case{0.9f, 3, 1.0f}, Case{0.1f, -2, 0.0f}, Case{0.33f, 1, 0.4f}}) {
    SCOPED_TRACE(c.from);
    EXPECT_FLOAT_EQ(Settings::Step(c.from, c.steps), c.to);
  }
}

}  // namespace
