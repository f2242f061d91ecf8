// The soak figures of a long autoplay run: which level starts are sampled, the window medians the
// closing figures compare, and the count of error lines (from any thread).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "app/soak_figures.h"
#include "engine/core/log.h"

namespace {

// The growth is taken between the two medians: (215 - 200) / 200 = 7.5 %. The seventh start only
// opens a third window, so its 5000 objects must not reach any figure.
TEST(SoakFigures, SamplesEveryNthStartAndClosesWithTheFirstWindowsMedianAgainstTheLasts) {
  // Windows of three starts: {100, 300, 200} -> 200, {900, 210, 215} -> 215; level 7 is unsampled.
  const std::size_t objects[] = {100, 300, 200, 900, 210, 215, 5000};
  // Declared outside the inner block so that the text can still be read once the figures object is
  // destroyed.
  std::ostringstream out;
  {
    // The 3 is both the sampling step and the median's window. Level and index differ by 10, so
    // swapping them would show in the text.
    app::SoakFigures soak(out, 3);
    for (int level = 1; level <= 7; ++level) soak.LevelStarted(level, level + 10, objects[level - 1]);
    engine::Log::Warning("soak test: a warning is not an error");
    engine::Log::Error("soak test: one error on the main thread");
    std::thread([] { engine::Log::Error("soak test: one error on another thread"); }).join();
    ASSERT_EQ(soak.samples().size(), 2u);
    EXPECT_EQ(soak.samples()[0].objects, 200u);
    EXPECT_EQ(soak.samples()[1].objects, 215u);
    EXPECT_GT(soak.samples()[0].rssMb, 1.0) << "the test process's own resident memory";
    EXPECT_GT(soak.samples()[0].anonymousRssMb, 0.1);
    EXPECT_LT(soak.samples()[0].anonymousRssMb, soak.samples()[0].rssMb);
    soak.Finish();
  }
  // This third error comes after the count was written, so the total must stay at 2.
  engine::Log::Error("soak test: logged after the figures were closed");
  const std::string text = out.str();
  for (const char* line :
       {"soak: level 3 (index 13) starts with 200 objects (median of the last 3 starts 200), rss ",
        "soak: level 6 (index 16) starts with 215 objects (median of the last 3 starts 215)", "\nsoak_objects_3: 200\n",
        "\nsoak_objects_6: 215\n", "\nsoak_objects_growth_pct: 7.5 %\n", "\nsoak_log_errors: 2\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  // Only the label is checked, since resident memory varies from run to run.
  EXPECT_NE(text.find("soak_rss_mb_6: "), std::string::npos) << text;
  EXPECT_EQ(text.find("level 7"), std::string::npos) << text;
  // The last "soak_" up to the end of the text must be exactly this line, so anything written
  // after it fails.
  EXPECT_EQ(text.substr(text.rfind("soak_")), "soak_log_errors: 2\n") << "the error count closes the figures";
}

// One start out of 100 fills no window, so there is no median to compare.
TEST(SoakFigures, ARunShorterThanOneIntervalSaysSoAndStillCountsErrors) {
  std::ostringstream out;
  app::SoakFigures soak(out, 100);
  soak.LevelStarted(1, 1, 50);
  soak.Finish();
  EXPECT_TRUE(soak.samples().empty());
  EXPECT_NE(out.str().find("no figures"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("growth"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("soak_log_errors: 0\n"), std::string::npos) << out.str();
}

}  // namespace
