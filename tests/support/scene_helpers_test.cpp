#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "game/support/cube_layout.h"
#include "game/support/noise_maker.h"

namespace {

using engine::Vector3;

TEST(NoiseMaker, SameSeedAndSettingsGiveTheSameTexels) {
  std::vector<float> a, b, other, finer;
  NoiseMaker::Compute(16, 8, 1, 42, a);
  NoiseMaker::Compute(16, 8, 1, 42, b);
  NoiseMaker::Compute(16, 8, 1, 43, other);
  NoiseMaker::Compute(16, 8, 2, 42, finer);
  ASSERT_EQ(a.size(), 16u * 16u * 8u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  EXPECT_NE(a, finer);
  float lowest = 1, highest = 0;
  for (float v : a) lowest = std::min(lowest, v), highest = std::max(highest, v);
  EXPECT_GE(lowest, 0);
  EXPECT_LE(highest, 1);
  EXPECT_GT(highest - lowest, 0.1f);  // noise, not a flat fill
}

TEST(NoiseMaker, OnlyWholeWorkGroupsAreComputed) {
  std::vector<float> texels;
  NoiseMaker::Compute(12, 8, 1, 7, texels);  // one group of 8 along x and z, the last 4 texels untouched
  ASSERT_EQ(texels.size(), 12u * 12u * 8u);
  auto at = [&](int x, int y, int z) { return texels[static_cast<size_t>(x + y * 12 + z * 12 * 8)]; };
  float inside = 0, outside = 0;
  for (int z = 0; z < 12; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) (x < 8 && z < 8 ? inside : outside) += at(x, y, z);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
}

TEST(NoiseMaker, GenerateFillsTheSharedTexture) {
  engine::Engine e;
  auto* maker = e.scene().CreateGameObject("Fog")->AddComponent<NoiseMaker>();
  maker->size = 16;
  maker->height = 8;
  maker->seed = 5;
  EXPECT_EQ(maker->tex3D(), nullptr);
  maker->Generate();
  NoiseTexture3D* texture = maker->tex3D();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 16);
  EXPECT_EQ(texture->height, 8);
  EXPECT_EQ(texture->depth, 16);
  std::vector<float> expected;
  NoiseMaker::Compute(16, 8, 1, 5, expected);
  EXPECT_EQ(texture->texels, expected);
  // A second maker of the same engine shares the texture.
  auto* second = e.scene().CreateGameObject("Fog2")->AddComponent<NoiseMaker>();
  EXPECT_EQ(second->tex3D(), texture);
}

TEST(CubeLayout, PlacesAGridOfTurnedCopiesAndRebuildsIt) {
  engine::Engine e;
  engine::GameObject* prefab = e.scene().CreateGameObject("Crate");
  auto* layout = e.scene().CreateGameObject("Layout")->AddComponent<CubeLayout>();
  layout->_prefab = prefab;
  layout->xCount = 2;
  layout->_size = {1, 2, 3};
  layout->_rotation = 90;
  layout->_refresh = true;
  e.Frame(1.0f / 60);
  e.Frame(1.0f / 60);  // rebuilt again: the copies of the first frame are gone
  engine::Transform* root = layout->transform();
  ASSERT_EQ(root->childCount(), 8);
  std::vector<Vector3> positions;
  for (engine::Transform* child : root->children()) {
    const Vector3 p = child->localPosition();
    positions.push_back(p);
    // Each layer (y) turns 90° further about the vertical axis.
    const Vector3 forward = child->localRotation() * Vector3::forward();
    const float layer = p.y / 2;
    EXPECT_NEAR(forward.x, std::sin(layer * 1.5707964f), 1e-5f);
    EXPECT_NEAR(forward.z, std::cos(layer * 1.5707964f), 1e-5f);
  }
  EXPECT_EQ(positions.front(), (Vector3{0, 0, 0}));
  EXPECT_EQ(positions.back(), (Vector3{1, 2, 3}));
  EXPECT_NE(std::find(positions.begin(), positions.end(), Vector3{1, 0, 3}), positions.end());
  layout->_refresh = false;
  e.Frame(1.0f / 60);
  EXPECT_EQ(root->childCount(), 8);
}

}  // namespace
