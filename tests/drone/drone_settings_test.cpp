/*
 * Checks the drone settings' range helpers at and around their limits, and pins chosen slots of
 * the default gains record.
 */
#include <gtest/gtest.h>

#include "game/drone/drone_settings.h"

namespace drone {
namespace {

using S = droneSettings;

TEST(DroneSettingsTest, ClampingHelpers) {
  // The zeroing limit is inclusive and compares magnitudes: -0.0001 becomes 0, while -0.0002 is
  // kept.
  struct Case {
    float got, want;
  } cases[] = {
      {S::setZeroIflessThan(0.0001f, 0.0001f), 0},
      {S::setZeroIflessThan(-0.0002f, 0.0001f), -0.0002f},
      {S::setZeroIflessThan(-0.0001f, 0.0001f), 0},
      {S::keepOnAbsRange(-7, 5), -5},
      {S::keepOnAbsRange(7, 5), 5},
      {S::keepOnAbsRange(-4, 5), -4},
      {S::keepOnRange(2, 0, 1), 1},
      {S::keepOnRange(-2, 0, 1), 0},
      {S::keepOnRange(0.3f, 0, 1), 0.3f},
      {S::normalizeBetween(15, 10, 20), 0.5f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got, c.want);
  EXPECT_TRUE(S::isInsideRange(1, 1, 2));
  EXPECT_TRUE(S::isInsideRange(2, 1, 2));
  EXPECT_FALSE(S::isInsideRange(2.01f, 1, 2));
  // Each component is treated alone, so the small x and z vanish while y stays at -0.5.
  engine::Vector3 v = S::setZeroIflessThan(engine::Vector3{0.00005f, -0.5f, 0.0001f}, 0.0001f);
  EXPECT_EQ(v, (engine::Vector3{0, -0.5f, 0}));
}

// The record is read by position: loadGains takes g[8] as the yaw controller's kP, so a shifted
// slot would mistune a controller.
TEST(DroneSettingsTest, DefaultGainsRecordLayout) {
  GainsRecord g = S::defaultGains();
  EXPECT_FLOAT_EQ(g[0], 0.7635331f);
  EXPECT_FLOAT_EQ(g[7], 0.5f);
  EXPECT_FLOAT_EQ(g[8], 0.07649516f);
  EXPECT_FLOAT_EQ(g[15], 0.3f);
  EXPECT_FLOAT_EQ(g[16], 0.385772f);
  EXPECT_FLOAT_EQ(g[20], 0.5534329f);
  EXPECT_FLOAT_EQ(g[22], 0.9380789f);
  EXPECT_FLOAT_EQ(g[23], 0.9398623f);
}

}  // namespace
}  // namespace drone
