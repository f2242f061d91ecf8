#pragma once
// The backend for headless runs: draws nothing, counts what it was given, and keeps the colour
// that the frame was last cleared to, so a headless screenshot is a well-defined image.
#include <vector>

#include "engine/render/render_backend.h"

namespace engine {

class NullBackend final : public RenderBackend {
 public:
  const char* name() const override { return "null"; }
  bool readsDynamicGeometry() const override { return false; }
  void BeginFrame(int width, int height) override;
  void BeginTarget(RenderTexture* target) override { target_ = target; }
  void Clear(const Rect& viewport, bool clearColor, Color color, bool clearDepth) override;
  void RenderShadowMap(std::span<const DrawItem> casters, const Matrix4x4&, int) override;
  void DrawMeshes(const ViewData&, const LightData&, const FogData&, std::span<const DrawItem> items) override;
  void DrawDynamic(const ViewData&, const FogData&, std::span<const DynamicVertex>, std::span<const std::uint32_t> indices,
                   std::span<const DynamicBatch> batches) override;
  void DrawUi(std::span<const UiQuad> quads, int width, int height) override;
  void EndFrame() override { finished_ = true; }
  bool ReadFrame(Texture2D& into) override;
  bool ReadTarget(RenderTexture& target, Texture2D& into) override;

 private:
  int width_ = 0, height_ = 0;
  Color clear_ = Color::black();
  RenderTexture* target_ = nullptr;
  bool finished_ = false;
};

}  // namespace engine
