#include <gtest/gtest.h>

#include <random>

#include "engine/core/random.h"
#include "engine/core/twister.h"

// The shared generator's bits and draws are those of std::mt19937 for the same seed, so runs seeded
// the same way repeat whatever generator type stands behind them.
TEST(SharedRandom, DrawsTheStandardTwistersSequence) {
  for (std::uint32_t seed : {0u, 1u, 17u, 0x5eedu, 4294967295u}) {
    engine::Twister32 ours(seed);
    std::mt19937 standard(seed);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(ours(), standard()) << "seed " << seed << " draw " << i;

    engine::Random random;
    random.Seed(seed);
    std::mt19937 gen(seed);
    for (int i = 0; i < 500; ++i) {
      ASSERT_EQ(random.value(), std::uniform_real_distribution<float>(0.0f, 1.0f)(gen));
      ASSERT_EQ(random.Range(-3, 9), std::uniform_int_distribution<int>(-3, 8)(gen));
      ASSERT_EQ(random.Gaussian(), std::normal_distribution<float>(0.0f, 1.0f)(gen));
    }
  }
  engine::Random unseeded;
  std::mt19937 standardDefault(0x5eed);
  EXPECT_EQ(unseeded.generator()(), standardDefault());
}
