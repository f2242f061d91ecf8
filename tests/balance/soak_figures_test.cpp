// The soak figures of a long autoplay run: which level starts are sampled, the closing growth
// figures, and the count of error lines (from any thread).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "app/soak_figures.h"
#include "engine/core/log.h"

namespace {

TEST(SoakFigures, SamplesEveryNthLevelStartAndClosesWithFirstAgainstLast) {
  std::ostringstream out;
  {
    app::SoakFigures soak(out, 2);
    for (int level = 1; level <= 7; ++level) soak.LevelStarted(level, level == 2 ? 200 : 210);
    engine::Log::Warning("soak test: a warning is not an error");
    engine::Log::Error("soak test: one error on the main thread");
    std::thread([] { engine::Log::Error("soak test: one error on another thread"); }).join();
    ASSERT_EQ(soak.samples().size(), 3u);
    EXPECT_EQ(soak.samples().front().level, 2);
    EXPECT_EQ(soak.samples().back().level, 6);
    EXPECT_GT(soak.samples().front().rssMb, 1.0) << "the test process's own resident memory";
    soak.Finish();
  }
  engine::Log::Error("soak test: logged after the figures were closed");
  const std::string text = out.str();
  for (const char* line : {"soak: level 2 starts with 200 objects, rss ", "soak: level 6 starts with 210 objects",
                           "\nsoak_objects_2: 200\n", "\nsoak_objects_6: 210\n", "\nsoak_objects_growth_pct: 5.0 %\n",
                           "\nsoak_log_errors: 2\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_NE(text.find("soak_rss_mb_6: "), std::string::npos) << text;
  EXPECT_EQ(text.find("level 7"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.rfind("soak_")), "soak_log_errors: 2\n") << "the error count closes the figures";
}

TEST(SoakFigures, ARunShorterThanOneIntervalSaysSoAndStillCountsErrors) {
  std::ostringstream out;
  app::SoakFigures soak(out, 100);
  soak.LevelStarted(1, 50);
  soak.Finish();
  EXPECT_TRUE(soak.samples().empty());
  EXPECT_NE(out.str().find("no figures"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("growth"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("soak_log_errors: 0\n"), std::string::npos) << out.str();
}

}  // namespace
