#include <gtest/gtest.h>

#include <algorithm>

#include "game/drone/pid.h"

namespace drone {
namespace {

TEST(PidTest, HoldsUntilMoreThanOnePeriodHasPassed) {
  PID pid(1, 0, 0, 1);
  EXPECT_EQ(pid.getU(3, 0.02f), 0);
  EXPECT_EQ(pid.getU(3, 0.02f), 0);
  EXPECT_EQ(pid.getU(3, 0.01f), 0);  // exactly one period: still held
  EXPECT_EQ(pid.totErr, 0);
  EXPECT_NE(pid.getU(3, 0.001f), 0);
}

TEST(PidTest, SteppingAtTwentyMillisecondsComputesEverySecondOrThirdCall) {
  PID pid(1, 0, 0, 1);
  int computed = 0, gap = 0, maxGap = 0;
  for (int k = 0; k < 100; ++k) {
    float before = pid.totErr;
    pid.getU(static_cast<float>(k + 1), 0.02f);
    ++gap;
    if (pid.totErr != before) {
      ++computed;
      if (computed > 1) maxGap = std::max(maxGap, gap);
      EXPECT_GE(gap, computed > 1 ? 2 : 3);
      gap = 0;
    }
  }
  EXPECT_LE(maxGap, 3);
  EXPECT_NEAR(computed, 40, 1);  // 2 s of calls, one sample per 0.05 s
}

TEST(PidTest, LateCallIsCaughtUpOnePeriodPerCall) {
  PID pid(1, 0, 0, 1);
  float u0 = pid.getU(1, 0.22f);
  EXPECT_NEAR(pid.accDTime, 0.17f, 1e-6);
  EXPECT_EQ(pid.totErr, 1);
  const float expectedLeft[] = {0.12f, 0.07f, 0.02f};
  for (int k = 0; k < 3; ++k) {
    pid.getU(2, 0);
    EXPECT_NEAR(pid.accDTime, expectedLeft[k], 1e-6);
    EXPECT_EQ(pid.totErr, 1 + 2 * (k + 1));
  }
  float held = pid.lastU;
  EXPECT_EQ(pid.getU(5, 0), held);
  EXPECT_EQ(pid.totErr, 7);
  EXPECT_NE(u0, held);
}

TEST(PidTest, FirstSampleTermsAndOutput) {
  PID pid(0.5f, 2, 0.01f, 0.1f);
  float values[4] = {};
  float u = pid.getU(4, 0.06f, values);
  EXPECT_FLOAT_EQ(values[0], 0.5f * 4);
  EXPECT_FLOAT_EQ(values[1], 2 * 4);
  EXPECT_FLOAT_EQ(values[2], 0.01f * 4);  // derivative against a previous error of 0
  // derivative uses the nominal period: (4 - 0) * 0.01 / 0.05; integral 0.05 * 2 * 4
  EXPECT_FLOAT_EQ(u, 0.1f * (0.5f * 4 + 4 * 0.01f / 0.05f + 0.05f * 2 * 4));
  EXPECT_FLOAT_EQ(values[3], 0.1f * u);
}

TEST(PidTest, IntegralOfConstantErrorGrowsWithoutLimit) {
  PID pid(0, 1, 0, 2);
  const float E = 3;
  float u = 0;
  for (int n = 1; n <= 2000; ++n) {
    u = pid.getU(E, 0.051f);
    if (n == 10) {
      EXPECT_NEAR(u, 2 * 0.05f * 1 * 10 * E, 1e-4);
    }
  }
  EXPECT_NEAR(u, 2 * 0.05f * 2000 * E, 0.5);
}

TEST(PidTest, TotalErrorSumsMagnitudes) {
  PID pid(1, 1, 1, 1);
  pid.getU(1, 0.06f);
  pid.getU(-1, 0.06f);
  EXPECT_EQ(pid.getTotError(), 2);
  EXPECT_EQ(pid.totErr, 0);
}

}  // namespace
}  // namespace drone
