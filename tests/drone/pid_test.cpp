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
  pid.integralMemory = 0;  // the plain sum counts the computed samples exactly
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

// A constant error: the integral settles at error × memory / period; a plain sum (no memory) grows
// without limit. Early on both are the plain sum, within the forgetting of a few samples.
TEST(PidTest, IntegralOfConstantErrorSettlesAtItsMemory) {
  const float E = 3;
  PID forgetting(0, 1, 0, 2);
  PID plain(0, 1, 0, 2);
  plain.integralMemory = 0;
  float u = 0, uPlain = 0;
  for (int n = 1; n <= 200000; ++n) {
    u = forgetting.getU(E, 0.051f);
    uPlain = plain.getU(E, 0.051f);
    if (n == 10) {
      EXPECT_NEAR(u, 2 * 0.05f * 1 * 10 * E, 0.01);
      EXPECT_NEAR(uPlain, 2 * 0.05f * 1 * 10 * E, 1e-4);
    }
  }
  const float settled = E * forgetting.integralMemory / forgetting.SampleTime;  // 18,000
  EXPECT_NEAR(forgetting.totErr, settled, settled * 1e-3);
  EXPECT_NEAR(u, 2 * 0.05f * settled, 0.05f * settled * 2e-3);
  EXPECT_GT(plain.totErr, 30 * settled);
  EXPECT_GT(uPlain, 30 * u);
}

TEST(PidTest, TotalErrorSumsMagnitudes) {
  PID pid(1, 1, 1, 1);
  pid.getU(1, 0.06f);
  pid.getU(-1, 0.06f);
  EXPECT_EQ(pid.getTotError(), 2);
  EXPECT_NEAR(pid.totErr, 0, 1e-3);  // the first error, barely forgotten, and its opposite
}

}  // namespace
}  // namespace drone
