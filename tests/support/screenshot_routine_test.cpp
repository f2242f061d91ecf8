// The screenshot routine's result carrier, and texture files of mip levels and render targets.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"
#include "game/flow/tessel/manual_coroutine.h"
#include "game/support/texture_util.h"

namespace {

using Tessel::TextureUtil;
using FileType = TextureUtil::FileType;

engine::Texture2D Decode(const TextureUtil::FileBytes& bytes) {
  engine::Texture2D t(1, 1);
  EXPECT_TRUE(t.LoadImage(bytes));
  return t;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  ScreenshotTest() {
    engine::AppHostOptions o;
    o.headless = true;
    o.width = 64;
    o.height = 96;
    host = engine::AppHost::Create(engine, o);
    engine::GameObject* cam = engine.scene().CreateGameObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->AddComponent<engine::Camera>()->set_backgroundColor({1, 0, 0, 1});
  }
  engine::Engine engine;
  std::unique_ptr<engine::AppHost> host;
};

TEST_F(ScreenshotTest, CompletesWithTheEncodedScreenAfterTheWaitedFrames) {
  auto ret = std::make_shared<Tessel::CoRetValT<TextureUtil::FileBytes>>();
  Tessel::ManualCoroutine co(TextureUtil::CoGetScreenshot(engine, ret, false, 3, FileType::Png));
  for (int i = 0; i < 3; ++i) {
    engine.Frame(1.0f / 60);
    co.MoveNext();
    EXPECT_FALSE(ret->isDone) << "frame " << i;
  }
  for (int i = 0; i < 3 && !ret->isDone; ++i) {
    engine.Frame(1.0f / 60);
    co.MoveNext();
  }
  ASSERT_TRUE(ret->isDone);
  EXPECT_FALSE(ret->exception);
  ASSERT_GT(ret->value.size(), 8u);
  EXPECT_EQ(ret->value[1], 'P');  // PNG signature
  engine::Texture2D shot = Decode(ret->value);
  EXPECT_EQ(shot.width(), 64);
  EXPECT_EQ(shot.height(), 96);
  EXPECT_EQ(shot.GetPixel32(10, 10).r, 255);
  EXPECT_EQ(shot.GetPixel32(10, 10).g, 0);
}

TEST_F(ScreenshotTest, JpegOnTheEnginesRunnerAndFailureWithoutARenderer) {
  auto ret = std::make_shared<Tessel::CoRetValT<TextureUtil::FileBytes>>();
  engine::GameObject* owner = engine.scene().CreateGameObject("Owner");
  owner->AddComponent<engine::Camera>()->StartCoroutine(TextureUtil::CoGetScreenshot(engine, ret, true, 0, FileType::Jpeg));
  for (int i = 0; i < 4 && !ret->isDone; ++i) engine.Frame(1.0f / 60);
  ASSERT_TRUE(ret->isDone);
  ASSERT_GT(ret->value.size(), 3u);
  EXPECT_EQ(ret->value[0], 0xFF);
  EXPECT_EQ(ret->value[1], 0xD8);  // JPEG start of image

  engine::Engine bare;  // no render pipeline
  auto failed = std::make_shared<Tessel::CoRetValT<TextureUtil::FileBytes>>();
  Tessel::ManualCoroutine co(TextureUtil::CoGetScreenshot(bare, failed, true, 0, FileType::Png));
  co.MoveNext();
  EXPECT_TRUE(failed->isDone);
  EXPECT_TRUE(failed->exception);
  EXPECT_TRUE(failed->value.empty());
}

TEST(TextureFilesTest, MipLevelsArePointSampledAndBoundedByTheLevelCount) {
  engine::Texture2D tex(4, 2, true);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      tex.SetPixel32(x, y, {static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 200), 0, 255});
  ASSERT_EQ(TextureUtil::GetMipmapCount(tex), 3);
  std::vector<TextureUtil::FileBytes> files = TextureUtil::ConvertAllLevelToFile(tex, FileType::Png);
  ASSERT_EQ(files.size(), 3u);
  engine::Texture2D level1 = Decode(files[1]);
  ASSERT_EQ(level1.width(), 2);
  ASSERT_EQ(level1.height(), 1);
  // Each pixel of level 1 is the source pixel under its centre: columns 1 and 3, row 1.
  EXPECT_EQ(level1.GetPixel32(0, 0).r, 60);
  EXPECT_EQ(level1.GetPixel32(1, 0).r, 180);
  EXPECT_EQ(level1.GetPixel32(0, 0).g, 200);
  engine::Texture2D level2 = Decode(files[2]);
  EXPECT_EQ(level2.width(), 1);
  EXPECT_EQ(level2.height(), 1);
  EXPECT_FALSE(TextureUtil::ConvertToFile(tex, 3, FileType::Png));

  engine::Texture2D single(4, 2);
  EXPECT_EQ(TextureUtil::GetMipmapCount(single), 1);
  EXPECT_FALSE(TextureUtil::ConvertToFile(single, 1, FileType::Png));
}

TEST_F(ScreenshotTest, RenderTargetsAreReadThroughTheRenderer) {
  engine::RenderTexture target(1024, 512);
  EXPECT_EQ(TextureUtil::GetMipmapCount(target), 1);
  target.set_useMipMap(true);
  EXPECT_EQ(TextureUtil::GetMipmapCount(target), 11);
  std::optional<TextureUtil::FileBytes> level3 = TextureUtil::ConvertToFile(target, 3, FileType::Png);
  ASSERT_TRUE(level3);
  engine::Texture2D t = Decode(*level3);
  EXPECT_EQ(t.width(), 128);
  EXPECT_EQ(t.height(), 64);
}

}  // namespace
