#pragma once
// The OpenGL 3.3 core backend (through epoxy). Needs a current GL context when constructed and
// whenever it is used. Frames are drawn into an off-screen multisampled target at the drawing
// resolution, resolved at the end of the frame, then
// Present() scales that target onto the window; the finished frame stays readable for screenshots.
//
// Its shaders are written once in the subset that OpenGL ES 3.0 also accepts; only the version
// line differs between the two (see ShaderSource).
#include <memory>
#include <string>

#include "engine/render/render_backend.h"

namespace engine {

class GlBackend final : public RenderBackend {
 public:
  // `samples`: multisampling of the frame (0 = none).
  explicit GlBackend(int samples = 4);
  ~GlBackend() override;
  GlBackend(const GlBackend&) = delete;
  GlBackend& operator=(const GlBackend&) = delete;

  // False when the context lacks what the backend needs (the reason is logged).
  bool ok() const;

  const char* name() const override { return "gl33"; }
  void BeginFrame(int width, int height) override;
  void BeginTarget(RenderTexture* target) override;
  void Clear(const Rect& viewport, bool clearColor, Color color, bool clearDepth) override;
  void RenderShadowMap(std::span<const DrawItem> casters, const Matrix4x4& lightViewProjection, int size) override;
  void DrawMeshes(const ViewData& view, const LightData& light, const FogData& fog, std::span<const DrawItem> items) override;
  void DrawDynamic(const ViewData& view, const FogData& fog, std::span<const DynamicVertex> vertices,
                   std::span<const std::uint32_t> indices, std::span<const DynamicBatch> batches) override;
  void DrawUi(std::span<const UiQuad> quads, int width, int height) override;
  void EndFrame() override;
  bool ReadFrame(Texture2D& into) override;
  bool ReadTarget(RenderTexture& target, Texture2D& into) override;

  // Copies the finished frame onto the default framebuffer of `windowWidth` × `windowHeight`.
  void Present(int windowWidth, int windowHeight);

  // A shader's full source for desktop GL 3.3 (es = false) or OpenGL ES 3.0 (es = true).
  static std::string ShaderSource(const char* body, bool es);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
