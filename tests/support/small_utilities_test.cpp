/*
 * Calls the texture, version string, spring, line and loading gauge helpers directly, without an
 * engine or a frame loop, and compares their results with values worked out by hand. stb_image is
 * compiled into this file with internal linkage and acts as the independent reader: pixels go
 * through the encoder under test, then through its decoder, and are compared with the source.
 * Small helpers build the byte pattern, measure a spring's swing and reduce point lists to
 * something easy to compare. No test depends on another.
 */
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "game/support/line_util.h"
#include "game/support/loading_logo.h"
#include "game/support/spring_animation.h"
#include "game/support/texture_util.h"
#include "game/support/version_string_util.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

using engine::Vector3;
using Tessel::TextureUtil;

// Zero stays zero, and an exact power is its own result. The next power after 0x80000001 would be
// 2^32, which does not fit in 32 bits, so 0 is expected there.
TEST(TextureUtil, PowerOfTwoAndMipCounts) {
  const std::pair<std::uint32_t, std::uint32_t> pow2[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {1025, 2048}, {0x80000000u, 0x80000000u}, {0x80000001u, 0}};
  for (auto [x, expected] : pow2) EXPECT_EQ(TextureUtil::ToPow2RoundUp(x), expected) << x;

  struct Mip {
    int w, h, levels;
  };
  // The count follows the larger side: halving 1000 down to 1 passes 500, 250, 125, 62, 31, 15, 7,
  // 3 and 1, so 10 levels with the original. A side of zero or less gives 0 levels.
  for (Mip m : {Mip{1, 1, 1}, Mip{1024, 512, 11}, Mip{512, 1024, 11}, Mip{1000, 3, 10}, Mip{1025, 1, 11},
                Mip{0, 16, 0}, Mip{16, -1, 0}})
    EXPECT_EQ(TextureUtil::CountMipLevel(m.w, m.h), m.levels) << m.w << "x" << m.h;
  EXPECT_EQ(TextureUtil::CountBitOne(0xF0F00001u), 9);
}

// The cast keeps the low 8 bits. As the step 37 is odd, values repeat only after 256 bytes, so the
// 60 bytes of a 5x3 image with four channels all differ and a swapped row or channel shows up.
Tessel::PixelBuffer TestPattern(int w, int h, int channels) {
  Tessel::PixelBuffer p(w, h, channels);
  for (size_t i = 0; i < p.data.size(); ++i) p.data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return p;
}

// PNG is lossless, so the bytes must match exactly, for RGB as well as RGBA.
TEST(TextureUtil, PngRoundTripsThePixels) {
  for (int channels : {3, 4}) {
    const Tessel::PixelBuffer pixels = TestPattern(5, 3, channels);
    auto file = TextureUtil::ConvertReadableTextureToFile(pixels, TextureUtil::FileType::Png);
    ASSERT_TRUE(file);
    // A PNG starts with an 8-byte signature whose second byte is 'P'; the fatal size check makes
    // the index below valid.
    ASSERT_GE(file->size(), 8u);
    EXPECT_EQ((*file)[1], 'P');
    int w = 0, h = 0, n = 0;
    // The final 0 keeps the file's own channel count, so the decoded buffer has the same layout as
    // the source.
    stbi_uc* decoded = stbi_load_from_memory(file->data(), static_cast<int>(file->size()), &w, &h, &n, 0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(n, channels);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + pixels.data.size()), pixels.data);
    stbi_image_free(decoded);
  }
}

// JPEG loses detail, hence a single flat colour and a tolerance of 8 per channel.
TEST(TextureUtil, JpegDecodesToTheSameSizeAndRoughColour) {
  Tessel::PixelBuffer flat(16, 8, 4);
  for (size_t i = 0; i < flat.data.size(); i += 4) flat.data[i] = 200, flat.data[i + 1] = 40, flat.data[i + 2] = 90, flat.data[i + 3] = 255;
  auto file = TextureUtil::ConvertReadableTextureToFile(flat, TextureUtil::FileType::Jpeg);
  ASSERT_TRUE(file);
  int w = 0, h = 0, n = 0;
  // The final 3 asks for RGB output, as JPEG carries no alpha.
  stbi_uc* decoded = stbi_load_from_memory(file->data(), static_cast<int>(file->size()), &w, &h, &n, 3);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_NEAR(decoded[0], 200, 8);
  EXPECT_NEAR(decoded[1], 40, 8);
  EXPECT_NEAR(decoded[2], 90, 8);
  stbi_image_free(decoded);
}

// Three separate reasons for refusal: 63 bytes where 4x4x4 needs 64, two channels, and a file type
// value that must not be accepted.
TEST(TextureUtil, UnusablePixelsOrTypeGiveNoFile) {
  Tessel::PixelBuffer shortData = TestPattern(4, 4, 4);
  shortData.data.pop_back();
  EXPECT_FALSE(TextureUtil::ConvertReadableTextureToFile(shortData, TextureUtil::FileType::Png));
  EXPECT_FALSE(TextureUtil::ConvertReadableTextureToFile(TestPattern(4, 4, 2), TextureUtil::FileType::Png));
  EXPECT_FALSE(TextureUtil::ConvertReadableTextureToFile(TestPattern(4, 4, 4), static_cast<TextureUtil::FileType>(2)));
}

TEST(VersionStringUtil, ComparesPartByPart) {
  struct Case {
    std::optional<std::string_view> a, b;
    int expected;
  };
  // Parts compare as numbers, so 10 beats 9. Missing and empty parts count as zero, a leading
  // letter is ignored, and an absent version sorts below "1" but equals another absent one.
  const Case cases[] = {
      {"2.0", "10.0", -1},     {"r1.2", "1.2", 0},      {"1.2", "1.2.0", 0},   {"1.2", "1.2.1", -1},
      {"1.10", "1.9", 1},      {"1.2.0.0", "1.2", 0},   {"1..3", "1.0.3", 0},  {"", "0", 0},
      {"v2-beta", "1.99", 1},  {std::nullopt, "1", -1}, {std::nullopt, std::nullopt, 0},
      {"99999999999999999999999", "99999999999999999999998", 0},  // both beyond range: held at the largest
  };
  // Checking both orders proves that swapping the arguments flips the sign.
  for (const Case& c : cases) {
    EXPECT_EQ(Tessel::VersionStringUtil::Compare(c.a, c.b), c.expected)
        << c.a.value_or("<none>") << " vs " << c.b.value_or("<none>");
    EXPECT_EQ(Tessel::VersionStringUtil::Compare(c.b, c.a), -c.expected)
        << c.b.value_or("<none>") << " vs " << c.a.value_or("<none>");
  }
}

// Largest distance from the centre over two periods.
float SwingWidth(Tessel::SpringAnimation spring, float period) {
  // The spring is a by-value copy, so the caller's one does not move.
  float widest = std::abs(spring.value() - spring.center);
  // 4000 steps of 1/2000 period make two periods; steps this fine keep the integration error
  // inside the callers' 0.01 tolerance.
  const float dt = period / 2000;
  for (int i = 0; i < 4000; ++i) widest = std::max(widest, std::abs(spring.Update(dt) - spring.center));
  return widest;
}

// The start value is an offset from the centre. At the centre the speed is at its peak, omega
// times half-width: 12.57 x 0.2, about 2.51.
TEST(SpringAnimation, StartsWithTheSpeedOfItsSwing) {
  const float period = 0.5f, halfWidth = 0.2f, center = 3;
  const float omega = 2 * std::numbers::pi_v<float> / period;
  Tessel::SpringAnimation atCentre(period, halfWidth, 0, center);
  EXPECT_FLOAT_EQ(atCentre.value(), center);
  EXPECT_FLOAT_EQ(atCentre.velocity, omega * halfWidth);
  EXPECT_FLOAT_EQ(atCentre.stiffness, omega * omega);
  // Wherever it starts, the swing stays within its half-width.
  for (float start : {0.0f, 0.1f, -0.15f, 0.2f}) {
    Tessel::SpringAnimation spring(period, halfWidth, start, center);
    EXPECT_NEAR(SwingWidth(spring, period), halfWidth, 0.01f) << start;
  }
  // At the edge of the swing the motion turns round, so the starting speed is zero up to rounding.
  Tessel::SpringAnimation atEdge(period, halfWidth, halfWidth, center);
  EXPECT_NEAR(atEdge.velocity, 0, 1e-5f);
  Tessel::SpringAnimation still(period, 0, 0, center);
  EXPECT_EQ(still.velocity, 0);
}

TEST(SpringAnimation, UpdateIsASemiImplicitEulerStep) {
  Tessel::SpringAnimation spring(1, 1, 0.5f, 0);
  // The velocity is advanced first and the position then uses the new one. This must be computed
  // before Update, which overwrites the velocity.
  const float v = spring.velocity + (0 - 0.5f) * spring.stiffness * 0.01f;
  EXPECT_FLOAT_EQ(spring.Update(0.01f), 0.5f + v * 0.01f);
  EXPECT_FLOAT_EQ(spring.velocity, v);
}

std::vector<float> Xs(const std::vector<Vector3>& points) {
  std::vector<float> xs;
  for (Vector3 p : points) xs.push_back(p.x);
  return xs;
}

TEST(LineUtil, ResampleWalksTheArcLength) {
  EXPECT_EQ(Xs(LineUtil::Resample({{0, 0, 0}, {10, 0, 0}}, 3)), (std::vector<float>{0, 3, 6, 9, 10}));
  EXPECT_EQ(Xs(LineUtil::Resample({{0, 0, 0}, {10, 0, 0}}, 5)), (std::vector<float>{0, 5, 10}));  // end not doubled
  // The repeated point adds no length. Distance 1.5 falls on the first leg, distance 3 lies 1 up
  // the second, and the end at 4 is appended.
  const std::vector<Vector3> bent = LineUtil::Resample({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1.5f);
  const std::vector<Vector3> expected{{0, 0, 0}, {1.5f, 0, 0}, {2, 1, 0}, {2, 2, 0}};
  EXPECT_EQ(bent, expected);
  EXPECT_TRUE(LineUtil::Resample({{0, 0, 0}, {10, 0, 0}}, 0).empty());
  EXPECT_TRUE(LineUtil::Resample({{0, 0, 0}}, 1).empty());
  LineUtil::Resample({{0, 0, 0}, {1, 0, 0}}, 1, nullptr);  // no list: nothing to do
}

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(LineUtil, OpenQuadraticBSplineRunsFromFirstToLastPoint) {
  const std::vector<Vector3> points{{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
  // The size is points times samples per point plus one: 3 x 2 + 1 = 7.
  const std::vector<Vector3> curve = LineUtil::BSpline(points, 2, 2, false);
  ASSERT_EQ(curve.size(), 7u);
  ExpectNear(curve.front(), points.front());
  ExpectNear(curve.back(), points.back());
  ExpectNear(curve[3], {1, 1.5f, 0});  // 1/8, 3/4, 1/8 of the three points
  ExpectNear(curve[2], {0.5f, 1, 0});  // halfway between the first two knots
}

TEST(LineUtil, CyclicAndLinearBSplines) {
  const std::vector<Vector3> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Here 4 x 3 + 1 = 13; the extra sample repeats the start and closes the loop.
  const std::vector<Vector3> loop = LineUtil::BSpline(square, 3, 2, true);
  ASSERT_EQ(loop.size(), 13u);
  ExpectNear(loop.front(), loop.back());
  ExpectNear(loop.front(), {0.125f, 0.125f, 0});  // the last, first and second points weigh 1/8, 3/4, 1/8
  const std::vector<Vector3> polyline = LineUtil::BSpline(square, 2, 1, false);
  ASSERT_EQ(polyline.size(), 9u);
  ExpectNear(polyline[1], {0, 0, 0});    // t = 0: the first point
  ExpectNear(polyline[2], {0.5f, 0, 0}); // t = 0.5: halfway to the second
  // A single point wraps onto itself.
  const std::vector<Vector3> one = LineUtil::BSpline({{2, 3, 4}}, 2, 2, true);
  ASSERT_EQ(one.size(), 3u);
  for (Vector3 p : one) ExpectNear(p, {2, 3, 4});
}

TEST(LoadingLogo, InitZeroCountsAsOneStep) {
  for (int steps : {0, -3, 1}) {
    Tessel::LoadingLogo logo;
    logo.Init(steps);
    EXPECT_EQ(logo.stepCount, 1);
    logo.Next();
    logo.Advance(0.1f);
    EXPECT_FLOAT_EQ(logo.gaugeWidth(), 60);  // 0.1 s × (600 − 0) × 1
    // Each step covers a tenth of the remaining distance, so the gap shrinks by 0.9 each time and
    // 200 steps leave practically nothing.
    for (int i = 0; i < 200; ++i) logo.Advance(0.1f);
    EXPECT_NEAR(logo.gaugeWidth(), 600, 1e-3f);
    logo.Next();  // beyond the last step the gauge stays full
    logo.Advance(0.1f);
    EXPECT_LE(logo.gaugeWidth(), 600);
  }
  // One of four steps taken means a target of 600 / 4 = 150.
  Tessel::LoadingLogo quarter;
  quarter.Init(4);
  quarter.Next();
  for (int i = 0; i < 200; ++i) quarter.Advance(0.1f);
  EXPECT_NEAR(quarter.gaugeWidth(), 150, 1e-3f);
}

}  // namespace
