#pragma once
// Draws one frame: the shadow map of the directional light, then each base camera in order of
// depth (its own layers, then the overlay cameras of its stack on a cleared depth buffer), then
// the interface quads of the UiDrawList service over everything. Drawing runs in the engine's
// Render phase once installed.
//
// Per camera: opaque meshes sorted by material and mesh, then blended meshes back to front, then
// lines, sprites and particles (by sorting order, then back to front). Objects outside the view
// or on layers outside the culling mask are skipped. Which renderers are live (active in the
// hierarchy and enabled, with something to draw) is settled once per frame and serves the shadow
// pass and every camera. The working lists are kept between frames, so a steady frame allocates
// nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/render_backend.h"

namespace engine {

class Engine;
class Camera;
class Light;
class Mesh;
class Renderer;
class RenderWorld;
class Texture2D;
class UiDrawList;

class RenderPipeline {
 public:
  RenderPipeline(Engine& engine, std::unique_ptr<RenderBackend> backend);
  ~RenderPipeline();

  // Provides the pipeline (and a UiDrawList service if none exists) and draws every frame in the
  // Render phase.
  static RenderPipeline& Install(Engine& engine, std::unique_ptr<RenderBackend> backend);

  void Render();

  RenderBackend& backend() const { return *backend_; }
  // Swaps the backend (for example to the null one before a GL context goes away); returns the old.
  std::unique_ptr<RenderBackend> ReplaceBackend(std::unique_ptr<RenderBackend> backend) {
    std::swap(backend_, backend);
    return backend;
  }
  const RenderStats& stats() const { return backend_->stats(); }
  long framesDrawn() const { return frames_; }
  // The last drawn frame.
  bool ReadScreen(Texture2D& into) { return backend_->ReadFrame(into); }

 private:
  void CollectLive();
  void CollectForCamera(const Camera& camera, const ViewData& view);
  void DrawCamera(Camera& camera, bool clear, const LightData& light, const FogData& fog);
  void BuildDynamic(const Renderer& r, const ViewData& view, Vector3 camRight, Vector3 camUp);
  void CountDynamic(const Renderer& r);
  void AppendBatch(const Texture* texture, BlendMode blend, std::uint32_t firstIndex, std::uint32_t indexCount);
  void PrepareShadows(const Camera& main, const Light& sun, LightData& light);

  Engine& engine_;
  std::unique_ptr<RenderBackend> backend_;
  long frames_ = 0;

  std::vector<Camera*> cameras_;
  // This frame's live renderers in the render world's order; `mesh` is the drawable mesh of a mesh
  // renderer (mesh renderers without one are left out) and null for the other kinds.
  struct LiveRenderer {
    Renderer* renderer;
    const Mesh* mesh;
  };
  std::vector<LiveRenderer> live_;
  std::vector<DrawItem> opaque_;
  std::vector<DrawItem> blended_;
  std::vector<DrawItem> casters_;
  struct DynamicRef {
    const Renderer* renderer;
    float distance;
  };
  std::vector<DynamicRef> dynamicRefs_;
  std::vector<DynamicVertex> dynVertices_;
  std::vector<std::uint32_t> dynIndices_;
  std::vector<DynamicBatch> dynBatches_;
  std::uint32_t dynIndicesCounted_ = 0;  // indices of this camera's batches when none are built
  std::shared_ptr<Texture2D> dot_;  // soft round particle
};

}  // namespace engine
