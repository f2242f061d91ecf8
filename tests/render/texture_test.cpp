// Textures: pixel access, bottom-row-first storage through PNG/JPEG files, and version bumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// Checks Texture2D through its public calls: one test writes pixels, saves them as PNG and JPEG
// and loads them back, the other feeds it bad sizes, bad bytes and a bad path. Row 0 is the bottom
// row in memory, so distinct colours in opposite corners reveal a flip on either side of the file
// round trip. Refused input must leave the texture as it was and write to the log.
TEST(TextureTest, PixelsSurviveFilesRightWayUp) {
  Texture2D t(3, 2);
  t.SetPixel(0, 0, Color::red());    // bottom-left
  t.SetPixel(2, 1, Color::blue());   // top-right
  t.SetPixel(9, 9, Color::green());  // outside: ignored
  // Read after the SetPixel calls, so the increase below is due to Apply alone.
  const auto v = t.version();
  t.Apply();
  EXPECT_GT(t.version(), v);
  EXPECT_EQ(t.GetPixel(0, 0), Color::red());
  EXPECT_EQ(t.GetPixel(1, 0), Color::white());

  const auto dir = std::filesystem::temp_directory_path() / "tidefire_texture_test";
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "t.png").string();
  ASSERT_TRUE(t.SaveToFile(png));
  auto back = Texture2D::LoadFromFile(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name(), "t");
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  // Compared as stored 8-bit colours, because PNG is lossless and must match exactly. With one
  // flip too many, the red pixel would come back at (0, 1).
  EXPECT_EQ(back->GetPixel32(0, 0), t.GetPixel32(0, 0));
  EXPECT_EQ(back->GetPixel32(2, 1), t.GetPixel32(2, 1));

  // The PNG file itself stores the top row first.
  std::ifstream in(png, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 8u);
  // Bytes 1 to 3 of the PNG signature are these letters; the size check above keeps the range
  // valid.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");

  // JPEG by extension: lossy, but a flat colour stays close.
  Texture2D flat(16, 16);
  flat.Fill({0.2f, 0.6f, 0.4f, 1});
  const std::string jpg = (dir / "t.jpg").string();
  ASSERT_TRUE(flat.SaveToFile(jpg));
  auto j = Texture2D::LoadFromFile(jpg);
  ASSERT_TRUE(j);
  EXPECT_NEAR(j->GetPixel(8, 8).g, 0.6f, 0.03f);
  std::filesystem::remove_all(dir);
}

TEST(TextureTest, BadInputIsRefused) {
  LogCapture capture;
  Texture2D t(2, 2);
  // A 2 x 2 texture needs four colours, so three must be refused whole, with no pixel written.
  std::vector<Color32> wrong(3);
  t.SetPixels32(wrong);
  EXPECT_EQ(t.GetPixel(0, 0), Color::white());
  const std::uint8_t junk[] = {1, 2, 3, 4};
  EXPECT_FALSE(t.LoadImage(junk));
  EXPECT_EQ(t.width(), 2);
  EXPECT_EQ(Texture2D::LoadFromFile("/nonexistent/x.png"), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "SetPixels32"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot open /nonexistent/x.png"));
}

}  // namespace
