// The table files: the recorder's exact format, the reader's two rows, the configuration reader,
// the results folder's default and the flight recorder behind the controller's save flag.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/common/read_file.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/drone/drone_flight.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/lab/config_reader.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/flight_data_recorder.h"
#include "game/drone/lab/results_folder.h"

namespace drone {
namespace {

namespace fs = std::filesystem;

using test_files::ReadAll;

// Checks the table files from both ends: dataSaver writes them, dataReader parses them, and two
// components use them in flight, one loading gains into the controller and one recording the
// drone's path. The fixture gives each test an empty folder, and the recorder, reader and flights
// are all pointed at it. Files a flight should load must be written before FlyWith is called,
// because the reader does its work during that call.
class LabFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side out of each other's folders.
    dir_ = fs::path(::testing::TempDir()) / ("lab_files_" + std::to_string(::getpid()) + "_" + std::string(
        ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // An earlier process with the same id may have left files here, and a leftover table could
    // change a result.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Binary mode keeps the line endings exactly as given, which the "\r\n" case relies on. The
  // temporary stream closes at the end of the statement, so the file is complete on return.
  // Sub-folders are not made here.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  ResultsFolder folder() const { return ResultsFolder(dir_.string()); }
  fs::path dir_;
};

TEST(LabNumbers, GeneralFormatWithSevenDigits) {
  // Values keep at most seven significant digits without padding zeros. 1234567 stays plain, while
  // 12345678 needs an eighth digit and becomes 1.234568E+07. On the small side 0.0001 is still
  // plain and 6.129676E-05 is not.
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0.5"},         {0.7635331f, "0.7635331"}, {6.129676E-05f, "6.129676E-05"}, {-50.0f, "-50"},
      {0.61f, "0.61"},       {20.25f, "20.25"},         {1234567.0f, "1234567"},          {12345678.0f, "1.234568E+07"},
      {0.0001f, "0.0001"},   {0.0f, "0"},               {1.0f / 3, "0.3333333"},          {240.0f, "240"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(formatNumber(value), text);
}

TEST_F(LabFiles, RecorderWritesEveryValueWithATrailingSeparator) {
  dataSaver ds(folder(), "geneticData", {"lifetime", "fitness"});
  ds.addLine({20, 0.5123f});
  ds.addLine({20.25f, 0.4f});
  ASSERT_TRUE(ds.saveOnFile());
  EXPECT_EQ(ReadAll(dir_ / "geneticData.csv"), "lifetime, fitness, \n20, 0.5123, \n20.25, 0.4, \n");

  dataSaver one(folder(), "run/overall", {"overallFitness"});
  one.addLine({0.61f});
  ASSERT_TRUE(one.saveOnFile()) << "the sub-folder is made";
  EXPECT_EQ(ReadAll(dir_ / "run" / "overall.csv"), "overallFitness, \n0.61, \n");

  // Short rows keep 0 in their missing columns, an empty name gives just the separator, and a later
  // write repeats the earlier rows and replaces the file.
  dataSaver gaps(folder(), "gaps", {"a", "", "c"});
  gaps.addLine({1});
  ASSERT_TRUE(gaps.saveOnFile());
  // The fourth value has no column and is dropped, so this row is written as 1, 2, 3.
  gaps.addLine({1, 2, 3, 4});
  ASSERT_TRUE(gaps.saveOnFile());
  EXPECT_EQ(ReadAll(dir_ / "gaps.csv"), "a, , c, \n1, 0, 0, \n1, 2, 3, \n");
}

TEST_F(LabFiles, RecorderDropsRowsBeyondItsCapacity) {
  dataSaver ds(folder(), "full", {"x"});
  for (int k = 0; k < dataSaver::maxRows; ++k) ASSERT_TRUE(ds.addLine({float(k)}));
  // Capturing starts once the table is full, so the count below covers just the two refused rows,
  // which share one warning.
  engine::LogCapture log;
  EXPECT_FALSE(ds.addLine({1}));
  EXPECT_FALSE(ds.addLine({2}));
  EXPECT_EQ(ds.counter, dataSaver::maxRows);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
}

TEST_F(LabFiles, ReaderTakesTheFirstTwoDataRows) {
  // Row one mixes stray spaces, an exponent and a "\r\n" ending. Row two has a surplus fourth
  // value, which is cut to the three columns, and the row of sevens is ignored.
  Write("twiddle.csv", "Attr1, Attr2, Attr3, \n0.5,  -2 ,6.129676E-05, \r\n0.1, 0.2, 0.3, 9, \n7, 7, 7, \n");
  const auto rows = dataReader::readFile(folder(), "twiddle");
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ((*rows)[0], (std::vector<float>{0.5f, -2, 6.129676E-05f}));
  EXPECT_EQ((*rows)[1], (std::vector<float>{0.1f, 0.2f, 0.3f}));

  // What the recorder writes, the reader takes back.
  dataSaver ds(folder(), "round", {"a", "b"});
  ds.addLine({0.7635331f, -50});
  // The reader refuses a table with one data row, so a second is needed even though just the first
  // is compared.
  ds.addLine({1, 2});
  ASSERT_TRUE(ds.saveOnFile());
  const auto back = dataReader::readFile(folder(), "round");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)[0], (std::vector<float>{0.7635331f, -50}));
}

TEST_F(LabFiles, ReaderRefusesWhatIsNotTwoRowsOfNumbers) {
  struct Case {
    const char* text;
    const char* problem;
  };
  // Line numbers in the messages start at 1 with the header. A trailing separator adds no field,
  // so "1, 2, " has two, but an empty field between separators counts and is refused. A blank line
  // is an error too and is not skipped.
  const Case cases[] = {
      {"overallFitness, \n0.61, \n", "needs a header line and two data rows"},
      {"a, b, \n1, 2, \n3\n", "line 3 has 1 field(s), line 2 has 2"},
      {"a, b, \n1, x, \n3, 4, \n", "line 2, field 2 (\"x\") is not a number"},
      {"a, \n\n3, 4, \n", "line 2 holds no value"},
      {"a, b, \n1, 2, \n3, , \n", "line 3, field 2"},
  };
  for (const Case& c : cases) {
    Write("bad.csv", c.text);
    // Fresh for each case, so a message left by the previous one cannot satisfy the checks.
    std::string problem;
    EXPECT_FALSE(dataReader::readFile(folder(), "bad", &problem).has_value()) << c.text;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_NE(problem.find("bad.csv"), std::string::npos) << "the message names the file: " << problem;
  }
  std::string problem;
  EXPECT_FALSE(dataReader::readFile(folder(), "missing", &problem).has_value());
  EXPECT_NE(problem.find("no such file"), std::string::npos);
}

TEST(LabResultsFolder, DesktopFromUserDirs) {
  const std::string home = "/home/u";
  // $HOME is replaced by the given home folder, and the comment and the download entry are passed
  // over. The third argument is returned when no usable desktop entry is found.
  EXPECT_EQ(desktopFromUserDirs("# c\nXDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home,
                                "/home/u/Desktop"),
            "/home/u/Schreibtisch");
  EXPECT_EQ(desktopFromUserDirs("XDG_DESKTOP_DIR=\"/data/desk\"\n", home, "fb"), "/data/desk");
  EXPECT_EQ(desktopFromUserDirs("XDG_DESKTOP_DIR=\"$HOME/\"\n", home, "fb"), "fb") << "the home folder is no desktop";
  EXPECT_EQ(desktopFromUserDirs("", home, "fb"), "fb");
  // The suffix is appended to the whole name, so the dots inside it survive.
  EXPECT_EQ(ResultsFolder("/r").csvPath("sub/Stat0.gen 1.fit #0.5#"), "/r/sub/Stat0.gen 1.fit #0.5#.csv");
}

// A drone flight whose drone carries an enabled configuration reader before it comes to life.
class ConfiguredFlight : public LabFiles {
 protected:
  // The returned controller belongs to flight_, so the reference is good until the next FlyWith
  // call or the end of the fixture.
  drone::droneMovementController& FlyWith(const std::string& file, bool& loaded) {
    FlightSettings s;
    s.seeded = true;
    s.seed = 1;
    s.animateRotors = false;
    s.dataDir = dir_.string();
    // The hook changes the template before the drone is made from it. The result is therefore read
    // from the drone's own configReader below, not from this one.
    s.beforeSpawn = [this, file](engine::GameObject& tpl) {
      auto* reader = tpl.AddComponent<configReader>();
      reader->readFile = true;
      reader->resultsDirectory = dir_.string();
      reader->folder = "gains";
      reader->PathFileToRead = file;
    };
    flight_ = std::make_unique<droneFlight>(s);
    flight_->Run(0.5);
    loaded = flight_->drone(0)->GetComponent<configReader>()->loaded;
    return *flight_->drone(0)->GetComponent<droneMovementController>();
  }
  std::unique_ptr<droneFlight> flight_;
};

TEST_F(ConfiguredFlight, InstallsTheFirstRowOfTheFile) {
  fs::create_directories(dir_ / "gains");
  std::string header, row, steps;
  for (int k = 0; k < 24; ++k) {
    header += 'g';
    header += std::to_string(k);
    header += ", ";
    // Slot k, counted from 0, holds 0.01 * (k + 1), so every slot differs and a gain installed
    // from the wrong one shows up. Slot 5 holds 0.06, which zPID->kI must receive.
    row += formatNumber(0.01f * float(k + 1)) + ", ";
    // The second row is there because the reader demands two; its zeros must not reach the gains.
    steps += "0, ";
  }
  Write("gains/best.csv", header + "\n" + row + "\n" + steps + "\n");
  engine::LogCapture log;
  bool loaded = false;
  droneMovementController& dmc = FlyWith("best", loaded);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(log.Contains("gains/best"));
  EXPECT_TRUE(log.Contains("file readed"));
  EXPECT_TRUE(dmc.testing);
  EXPECT_FLOAT_EQ(dmc.yPID->kP, 0.01f);
  EXPECT_FLOAT_EQ(dmc.zPID->kI, 0.06f);
  EXPECT_FLOAT_EQ(dmc.yawPID->kU, 0.12f);
  EXPECT_FLOAT_EQ(dmc.rollPID->kD, 0.15f);
  EXPECT_FLOAT_EQ(dmc.constVertVel, 0.17f);
  EXPECT_FLOAT_EQ(dmc.constYawVel, 0.21f);
  EXPECT_FLOAT_EQ(dmc.constHorizVel, 0.23f) << "slot 21 is skipped";
  EXPECT_FLOAT_EQ(dmc.constHorizAcc, 0.24f);
}

TEST_F(ConfiguredFlight, AMissingFileLeavesTheDefaults) {
  engine::LogCapture log;
  // Starts as true so that the false expected below has to come from the reader's own flag.
  bool loaded = true;
  droneMovementController& dmc = FlyWith("nothing", loaded);
  EXPECT_FALSE(loaded);
  EXPECT_TRUE(log.Contains("Check the filename, gains/nothing- not found"));
  EXPECT_FALSE(dmc.testing);
  ASSERT_TRUE(dmc.yPID);
  EXPECT_FLOAT_EQ(dmc.yPID->kP, droneSettings::verticalPID_P);
}

TEST_F(LabFiles, FlightRecorderWritesWhenTheControllerSaves) {
  FlightSettings s;
  s.seeded = true;
  s.animateRotors = false;
  s.dataDir = dir_.string();
  const std::string d = dir_.string();
  s.beforeSpawn = [d](engine::GameObject& tpl) {
    auto* r = tpl.AddComponent<flightDataRecorder>();
    r->resultsDirectory = d;
    r->filename = "flight";
  };
  droneFlight flight(s);
  flight.Run(1);
  auto* dmc = flight.drone(0)->GetComponent<droneMovementController>();
  ASSERT_NE(dmc->dS, nullptr);
  // The request is served during the next run, which writes the file and clears the flag.
  dmc->save = true;
  flight.Run(1.0 / 60);
  EXPECT_FALSE(dmc->save);
  const std::string text = ReadAll(dir_ / "flight.csv");
  EXPECT_TRUE(text.starts_with("time, x, y, z, routeX, routeY, routeZ, targetX, targetY, targetZ, pV1, pV2, pO1, pO2, \n"));
  // One second of flight gives 60 rows, and the header makes 61 lines. The short run that does the
  // saving adds no row of its own to the file.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 60) << "the rows of the first second, header first";
}

}  // namespace
}  // namespace drone
