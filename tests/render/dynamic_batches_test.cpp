// A backend that reads only the batches of lines, sprites and particles (the null one) gets the
// batches a drawing backend gets, textures, blending and index counts alike, without the geometry.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

// Stands in for a drawing backend and keeps the dynamic batches it is handed. The constructor's
// flag is its answer to readsDynamicGeometry, which tells the pipeline whether to build vertices
// and indices or only to work out the batches.
class BatchRecorder final : public RenderBackend {
 public:
  explicit BatchRecorder(bool geometry) : geometry_(geometry) {}
  const char* name() const override { return "recorder"; }
  bool readsDynamicGeometry() const override { return geometry_; }
  void BeginFrame(int, int) override { batches.clear(); }
  void BeginTarget(RenderTexture*) override {}
  void Clear(const Rect&, bool, Color, bool) override {}
  void RenderShadowMap(std::span<const DrawItem>, const Matrix4x4&, int) override {}
  void DrawMeshes(const ViewData&, const LightData&, const FogData&, std::span<const DrawItem>) override {}
  void DrawDynamic(const ViewData&, const FogData&, std::span<const DynamicVertex> vertices,
                   std::span<const std::uint32_t> indices, std::span<const DynamicBatch> b) override {
    // Copied, because a span only points at the pipeline's storage and the test reads the batches
    // after the frame is over.
    batches.assign(b.begin(), b.end());
    vertexCount = vertices.size();
    indexCount = indices.size();
  }
  void DrawUi(std::span<const UiQuad>, int, int) override {}
  void EndFrame() override {}
  bool ReadFrame(Texture2D&) override { return false; }
  bool ReadTarget(RenderTexture&, Texture2D&) override { return false; }

  std::vector<DynamicBatch> batches;
  size_t vertexCount = 0;
  size_t indexCount = 0;

 private:
  bool geometry_;
};

// The results by value, since the engine, the pipeline and the recorder are all gone when DrawOnce
// returns.
struct Drawn {
  std::vector<DynamicBatch> batches;
  size_t vertices = 0, indices = 0;
};

// One frame of a scene with every dynamic kind, in runs that share and break batches.
Drawn DrawOnce(bool geometry) {
  // A fresh engine for each run, so both runs start from the same state and the geometry flag is
  // the only difference between them.
  Engine engine;
  GameObject* cam = engine.scene().CreateGameObject("cam");
  cam->AddComponent<Camera>();
  cam->transform()->set_position({0, 0, -10});
  auto additive = Material::Create(Color::white(), ShaderKind::Unlit);
  additive->set_renderMode(RenderMode::Additive);
  auto textured = Material::Create(Color::white(), ShaderKind::Unlit);
  textured->set_mainTexture(std::make_shared<Texture2D>(4, 4));
  // Adds a line along x at depth z, its points 0.3 apart. With a null material the renderer keeps
  // its default, so such lines can share a batch.
  auto line = [&](int points, bool loop, std::shared_ptr<Material> m, float z) {
    auto* l = engine.scene().CreateGameObject("line")->AddComponent<LineRenderer>();
    std::vector<Vector3> ps;
    for (int i = 0; i < points; ++i) ps.push_back({static_cast<float>(i) * 0.3f, 0, z});
    l->SetPositions(ps);
    l->set_loop(loop);
    if (m) l->set_sharedMaterial(std::move(m));
  };
  line(4, false, nullptr, 1);
  line(3, true, nullptr, 2);
  line(1, false, nullptr, 3);  // too short to draw
  // Additive blending differs from the lines before it, which forces a new batch.
  line(5, false, additive, 4);
  auto* sprite = engine.scene().CreateGameObject("sprite")->AddComponent<SpriteRenderer>();
  sprite->set_sprite(Sprite::Create(std::make_shared<Texture2D>(8, 8)));
  sprite->transform()->set_position({0, 0, 5});
  // Has nothing to draw; like the one-point line, it must be left out alike whether geometry is
  // built or only counted.
  engine.scene().CreateGameObject("no sprite")->AddComponent<SpriteRenderer>();
  for (int k = 0; k < 2; ++k) {
    auto* ps = engine.scene().CreateGameObject("spray")->AddComponent<ParticleSystem>();
    // Bursts of 7 and 8 particles at time 0: unequal sizes, so that swapped index counts would
    // show.
    ps->bursts = {{0.0f, 7 + k}};
    ps->transform()->set_position({0, 0, 6.0f + static_cast<float>(k)});
    // Only the second spray has a texture from this material, so the two cannot fall into one
    // batch.
    if (k == 1) ps->set_sharedMaterial(textured);
    ps->Play();
  }
  auto recorder = std::make_unique<BatchRecorder>(geometry);
  // The pipeline takes ownership of the recorder, so this plain pointer is good only while the
  // pipeline lives; the return below copies the results out before that ends.
  BatchRecorder* seen = recorder.get();
  RenderPipeline pipeline(engine, std::move(recorder));
  pipeline.Render();
  return {seen->batches, seen->vertexCount, seen->indexCount};
}

TEST(DynamicBatchesTest, CountingTheBatchesMatchesBuildingThem) {
  const Drawn built = DrawOnce(true);
  const Drawn counted = DrawOnce(false);
  // Guards the comparison: a scene that fell into one batch, or drew nothing, would match too
  // easily.
  ASSERT_GE(built.batches.size(), 4u) << "the scene breaks batches on texture and blending";
  size_t total = 0;
  for (const DynamicBatch& b : built.batches) total += b.indexCount;
  // The batches together cover the index buffer, with no index left over or counted twice.
  EXPECT_EQ(total, built.indices);
  EXPECT_GT(built.vertices, 0u);
  // The counting run hands over empty geometry, which proves that its batches were worked out
  // without any.
  EXPECT_EQ(counted.vertices, 0u);
  EXPECT_EQ(counted.indices, 0u);
  ASSERT_EQ(counted.batches.size(), built.batches.size());
  for (size_t i = 0; i < built.batches.size(); ++i) {
    const DynamicBatch& a = built.batches[i];
    const DynamicBatch& b = counted.batches[i];
    // Each run creates its own textures, so the pointers differ; what can be compared is whether a
    // batch has one.
    EXPECT_EQ(a.texture == nullptr, b.texture == nullptr) << "batch " << i;
    EXPECT_EQ(a.blend, b.blend) << "batch " << i;
    // The offsets must agree even though the counting run has no index buffer for them to point
    // into.
    EXPECT_EQ(a.firstIndex, b.firstIndex) << "batch " << i;
    EXPECT_EQ(a.indexCount, b.indexCount) << "batch " << i;
  }
}

}  // namespace
