/*
 * Turns each backend call into updates of stats_ and keeps one colour in place of pixels.
 * BeginFrame zeroes the counters and the draw calls add to them. Once EndFrame has run, ReadFrame
 * fills a whole texture with the kept colour.
 */
#include "engine/render/null_backend.h"

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

void NullBackend::BeginFrame(int width, int height) {
  width_ = width;
  height_ = height;
  target_ = nullptr;
  stats_ = {};
}

// Clears made while a render texture is the target are ignored, so clear_ describes the frame
// alone.
void NullBackend::Clear(const Rect& viewport, bool clearColor, Color color, bool) {
  if (target_ || !clearColor) return;
  // Only a clear of the whole frame defines its colour.
  if (viewport.x <= 0 && viewport.y <= 0 && viewport.width >= static_cast<float>(width_) &&
      viewport.height >= static_cast<float>(height_))
    clear_ = color;
}

void NullBackend::RenderShadowMap(std::span<const DrawItem> casters, const Matrix4x4&, int) {
  stats_.shadowCasters += static_cast<int>(casters.size());
  stats_.drawCalls += static_cast<int>(casters.size());
}

void NullBackend::DrawMeshes(const ViewData&, const LightData&, const FogData&, std::span<const DrawItem> items) {
  for (const auto& item : items) {
    stats_.meshes += 1;
    stats_.drawCalls += 1;
    stats_.triangles += static_cast<int>(item.mesh->triangles().size() / 3);
  }
}

// Triangles come from the batches, since the geometry spans may be empty here: batches of 12 and 6
// indices add 6 triangles.
void NullBackend::DrawDynamic(const ViewData&, const FogData&, std::span<const DynamicVertex>,
                              std::span<const std::uint32_t>, std::span<const DynamicBatch> batches) {
  stats_.drawCalls += static_cast<int>(batches.size());
  std::uint32_t indices = 0;
  for (const DynamicBatch& b : batches) indices += b.indexCount;
  stats_.triangles += static_cast<int>(indices / 3);
}

void NullBackend::DrawUi(std::span<const UiQuad> quads, int, int) {
  stats_.uiQuads += static_cast<int>(quads.size());
  // All quads of one call count as a single draw.
  if (!quads.empty()) stats_.drawCalls += 1;
}

bool NullBackend::ReadFrame(Texture2D& into) {
  if (!finished_) return false;
  if (into.width() != width_ || into.height() != height_) into.Reinitialize(width_, height_);
  into.Fill(clear_);
  into.Apply();
  return true;
}

// Target contents are not tracked, so the result is transparent whatever was drawn.
bool NullBackend::ReadTarget(RenderTexture& target, Texture2D& into) {
  if (into.width() != target.width() || into.height() != target.height()) into.Reinitialize(target.width(), target.height());
  into.Fill(Color::clear());
  into.Apply();
  return true;
}

}  // namespace engine
