#pragma once
// The drawing backend interface. The render pipeline turns the scene into these calls once per
// frame; the GL backend draws them, the null backend only counts them (and keeps the cleared
// colour so that headless screenshots are defined).
//
// Frame order: BeginFrame; for each target: BeginTarget, Clear, [RenderShadowMap], DrawMeshes,
// DrawDynamic, ...; DrawUi on the frame; EndFrame. The finished frame stays readable (ReadFrame)
// until the next BeginFrame.
#include <cstdint>
#include <span>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

class Mesh;
class Material;
class Texture;
class Texture2D;
class RenderTexture;

struct DrawItem {
  const Mesh* mesh;
  const Material* material;
  Matrix4x4 model;
  float sortDistance;  // from the camera, for blended surfaces
  bool castShadows;
  bool receiveShadows;
};

struct ViewData {
  Matrix4x4 view;
  Matrix4x4 projection;
  Matrix4x4 viewProjection;
  Vector3 cameraPosition;
  Rect viewport;  // pixels within the target
  float time = 0;  // unscaled seconds, for surfaces that move by themselves (the sea)
};

struct LightData {
  bool enabled = false;
  Vector3 direction{0, -1, 0};  // the way the light travels
  Color color = Color::white();  // times intensity
  Color ambientSky{0.5f, 0.5f, 0.5f, 1};
  Color ambientGround{0.3f, 0.3f, 0.3f, 1};
  bool shadows = false;
  float shadowStrength = 0.8f;
  float shadowBias = 0.002f;          // in the shadow map's depth units (0 to 1 over its range)
  float shadowNormalOffset = 0;       // metres a receiving point moves out along its normal before the lookup
  bool softShadows = true;
  Matrix4x4 shadowViewProjection;
};

struct FogData {
  int mode = 0;  // 0 off, 1 linear, 2 exponential, 3 exponential squared
  Color color;
  float start = 0, end = 1, density = 0;
};

// Vertices of lines, sprites and particles, built on the CPU in world space each frame.
struct DynamicVertex {
  float x, y, z;
  float u, v;
  Color32 color;
};

enum class BlendMode : std::uint8_t { Alpha, Additive };

struct DynamicBatch {
  const Texture* texture;  // nullptr = white
  BlendMode blend;
  bool fog;
  std::uint32_t firstIndex;
  std::uint32_t indexCount;
};

struct RenderStats {
  int drawCalls = 0;
  int meshes = 0;
  int triangles = 0;
  int uiQuads = 0;
  int shadowCasters = 0;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;
  // False for a backend that reads only the batches of DrawDynamic (their textures, blending and
  // index counts), never its vertices or indices: the pipeline then passes those empty and skips
  // building them.
  virtual bool readsDynamicGeometry() const { return true; }

  virtual void BeginFrame(int width, int height) = 0;
  // Draws into `target`, or into the frame when nullptr.
  virtual void BeginTarget(RenderTexture* target) = 0;
  virtual void Clear(const Rect& viewport, bool clearColor, Color color, bool clearDepth) = 0;
  virtual void RenderShadowMap(std::span<const DrawItem> casters, const Matrix4x4& lightViewProjection, int size) = 0;
  virtual void DrawMeshes(const ViewData& view, const LightData& light, const FogData& fog,
                          std::span<const DrawItem> items) = 0;
  virtual void DrawDynamic(const ViewData& view, const FogData& fog, std::span<const DynamicVertex> vertices,
                           std::span<const std::uint32_t> indices, std::span<const DynamicBatch> batches) = 0;
  virtual void DrawUi(std::span<const UiQuad> quads, int width, int height) = 0;
  virtual void EndFrame() = 0;

  // The finished frame (or a render texture) read back into a texture of its size.
  virtual bool ReadFrame(Texture2D& into) = 0;
  virtual bool ReadTarget(RenderTexture& target, Texture2D& into) = 0;

  const RenderStats& stats() const { return stats_; }

 protected:
  RenderStats stats_;
};

}  // namespace engine
