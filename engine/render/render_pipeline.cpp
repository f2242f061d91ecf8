/*
 * Turns the active cameras, renderers and sun into backend calls once per frame. Render gathers
 * the live renderers once, fits one shadow map to the main camera, then draws each base camera
 * followed by its overlays, and the UI last. For each camera, CollectForCamera sorts what is
 * visible into opaque meshes, blended meshes and dynamic renderers, which DrawCamera submits in
 * that order. Lines, sprites and particles become world-space triangles on the CPU, or only index
 * counts when the backend does not read geometry. The member vectors are scratch space refilled
 * per frame or per camera, so their contents must not be kept beyond that.
 */
#include "engine/render/render_pipeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"

namespace engine {

namespace {

// A point is on the inner side when a*x + b*y + c*z + d is at least 0.
struct Plane4 {
  float a, b, c, d;
};

// The six planes of the view volume of a view-projection matrix (normals inward).
void FrustumPlanes(const Matrix4x4& m, Plane4 out[6]) {
  // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Adding or
  // subtracting a matrix row and the w row gives each of these tests as a plane in the space the
  // matrix takes as input.
  auto row = [&](int r, float s) {
    return Plane4{m.at(3, 0) + s * m.at(r, 0), m.at(3, 1) + s * m.at(r, 1), m.at(3, 2) + s * m.at(r, 2),
                  m.at(3, 3) + s * m.at(r, 3)};
  };
  out[0] = row(0, 1);
  out[1] = row(0, -1);
  out[2] = row(1, 1);
  out[3] = row(1, -1);
  out[4] = row(2, 1);
  out[5] = row(2, -1);
  for (int i = 0; i < 6; ++i) {
    // With unit normals the plane equation yields a true distance, which SphereVisible needs in
    // order to compare it with a radius.
    float len = std::sqrt(out[i].a * out[i].a + out[i].b * out[i].b + out[i].c * out[i].c);
    if (len > 0) out[i] = {out[i].a / len, out[i].b / len, out[i].c / len, out[i].d / len};
  }
}

// Rejects a sphere only if it lies wholly behind one plane. Near a corner of the volume it can
// pass a sphere that is actually outside, which costs a draw but never loses a visible object.
bool SphereVisible(const Plane4 planes[6], Vector3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (planes[i].a * c.x + planes[i].b * c.y + planes[i].c * c.z + planes[i].d < -r) return false;
  return true;
}

// Maps view depth n to -1 and f to 1, the range FrustumPlanes assumes: with n = 0 and f = 10,
// depth 5 lands on 0.
Matrix4x4 Ortho(float halfW, float halfH, float n, float f) {
  Matrix4x4 p;
  p.at(0, 0) = 1.0f / halfW;
  p.at(1, 1) = 1.0f / halfH;
  p.at(2, 2) = 2.0f / (f - n);
  p.at(2, 3) = -(f + n) / (f - n);
  return p;
}

// Scaling a bounding radius by the largest axis keeps the sphere around the mesh under uneven or
// mirrored scale: (1, -3, 2) gives 3.
float MaxAbsScale(Vector3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

// The range check comes first because shifting a 32-bit value by 32 or more, or by a negative
// amount, is undefined.
bool OnMask(int mask, int layer) {
  return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(mask) >> layer) & 1u) != 0;
}

}  // namespace

RenderPipeline::RenderPipeline(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(std::move(backend)) {
  // These are starting capacities, not limits. The vectors are cleared rather than freed, so a
  // scene that fits them does not allocate for them while drawing.
  cameras_.reserve(8);
  live_.reserve(4096);
  opaque_.reserve(1024);
  blended_.reserve(256);
  casters_.reserve(1024);
  dynamicRefs_.reserve(256);
  dynVertices_.reserve(8192);
  dynIndices_.reserve(12288);
  dynBatches_.reserve(256);
  const int n = 32;
  dot_ = std::make_shared<Texture2D>(n, n);
  dot_->set_name("ParticleDot");
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // A smoothstep of the distance to the rim: half way out, a is 0.5 and alpha is 0.5, and from
      // the rim to the corners alpha is 0. The texels are white so that the particle's own colour
      // shows.
      dot_->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
    }
  dot_->Apply();
}

RenderPipeline::~RenderPipeline() = default;

RenderPipeline& RenderPipeline::Install(Engine& engine, std::unique_ptr<RenderBackend> backend) {
  auto p = std::make_shared<RenderPipeline>(engine, std::move(backend));
  // Taken before the shared pointer is moved into the engine, which leaves p empty.
  RenderPipeline* raw = p.get();
  engine.Provide<RenderPipeline>(std::move(p));
  if (!engine.Get<UiDrawList>()) engine.Provide<UiDrawList>(std::make_shared<UiDrawList>());
  // The hook looks the pipeline up each time instead of capturing this one, so it draws with
  // whichever pipeline the engine currently provides and does nothing if there is none.
  engine.AddHook(FramePhase::Render, [&engine] {
    if (RenderPipeline* current = engine.Get<RenderPipeline>()) current->Render();
  });
  RenderWorld::Of(engine);
  return *raw;
}

void RenderPipeline::Render() {
  Screen& screen = Screen::Of(engine_);
  const int w = screen.width(), h = screen.height();
  backend_->BeginFrame(w, h);
  RenderWorld& world = RenderWorld::Of(engine_);
  const RenderSettings& settings = world.settings();

  cameras_.clear();
  for (Camera* c : world.cameras())
    if (c->renderType() == CameraRenderType::Base && c->isActiveAndEnabled()) cameras_.push_back(c);
  // Lower depth draws first. The address breaks ties, so cameras of equal depth keep their order
  // from frame to frame.
  std::sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
    return a->depth() != b->depth() ? a->depth() < b->depth() : a < b;
  });

  // Must come before PrepareShadows and the camera loop, which both read live_.
  CollectLive();
  LightData light;
  light.ambientSky = settings.ambientSkyColor;
  light.ambientGround = settings.ambientGroundColor;
  if (Light* sun = world.sun()) {
    light.enabled = true;
    light.direction = sun->transform()->forward().normalized();
    light.color = sun->color() * sun->intensity();
    light.shadowStrength = sun->shadowStrength();
    light.shadowBias = sun->shadowBias();
    light.softShadows = sun->shadows() == LightShadows::Soft;
    Camera* main = world.mainCamera();
    // Without a main camera, the shadows are fitted to the base camera that draws first.
    if (!main && !cameras_.empty()) main = cameras_.front();
    // Reads light.direction and replaces the bias set above, so it has to follow those
    // assignments. The resulting map is shared by all cameras of the frame.
    if (sun->shadows() != LightShadows::None && main) PrepareShadows(*main, *sun, light);
  }
  FogData fog;
  if (settings.fog) {
    fog.mode = settings.fogMode == FogMode::Linear ? 1 : (settings.fogMode == FogMode::Exponential ? 2 : 3);
    fog.color = settings.fogColor;
    fog.start = settings.fogStartDistance;
    // Keeps the end beyond the start, so a linear fog range does not collapse to zero: start 10
    // and end 10 become 10 and 10.001.
    fog.end = std::max(settings.fogEndDistance, settings.fogStartDistance + 1e-3f);
    fog.density = settings.fogDensity;
  }

  // With no camera nothing else would clear the frame, so it is given a defined black image here.
  if (cameras_.empty()) {
    backend_->BeginTarget(nullptr);
    backend_->Clear({0, 0, static_cast<float>(w), static_cast<float>(h)}, true, Color::black(), true);
  }
  for (Camera* cam : cameras_) {
    backend_->BeginTarget(cam->targetTexture().get());
    DrawCamera(*cam, true, light, fog);
    for (const auto& ref : cam->cameraStack()) {
      Camera* overlay = ref.get();
      // Overlays draw into their base camera's target in stack order. Empty entries, inactive
      // cameras and the base camera itself are passed over.
      if (!overlay || overlay == cam || !overlay->isActiveAndEnabled()) continue;
      DrawCamera(*overlay, false, light, fog);
    }
    if (cam->targetTexture()) cam->targetTexture()->MarkDrawn();
  }

  // The last camera may have left a render texture bound, and the UI belongs on the frame.
  backend_->BeginTarget(nullptr);
  if (UiDrawList* ui = engine_.Get<UiDrawList>(); ui && !ui->quads().empty()) backend_->DrawUi(ui->quads(), w, h);
  backend_->EndFrame();
  ++frames_;
}

// Leaves out inactive renderers and mesh renderers with nothing to draw. In live_ a null mesh
// therefore means a line, sprite or particle renderer, and later code uses a mesh renderer's
// pointer without checking it again. The entries are raw pointers, valid for this frame only.
void RenderPipeline::CollectLive() {
  live_.clear();
  for (Renderer* r : RenderWorld::Of(engine_).renderers()) {
    if (!r->isActiveAndEnabled()) continue;
    const Mesh* mesh = nullptr;
    if (r->kind() == RendererKind::Mesh) {
      const auto* filter = r->GetComponent<MeshFilter>();
      if (!filter || !filter->sharedMesh() || filter->sharedMesh()->triangles().empty()) continue;
      mesh = filter->sharedMesh().get();
    }
    live_.push_back({r, mesh});
  }
}

void RenderPipeline::PrepareShadows(const Camera& main, const Light& sun, LightData& light) {
  const RenderSettings& settings = RenderWorld::Of(engine_).settings();
  const float reach = std::min(settings.shadowDistance, main.farClipPlane());
  // Bounding sphere of the part of the view that receives shadows.
  Vector3 corners[8];
  // The eight corners of the view between the near plane and the shadow reach, in world space.
  int k = 0;
  for (float z : {main.nearClipPlane(), reach})
    for (float vx : {0.0f, 1.0f})
      for (float vy : {0.0f, 1.0f}) corners[k++] = main.ViewportToWorldPoint({vx, vy, z});
  Vector3 centre{};
  for (const auto& c : corners) centre += c;
  centre /= 8.0f;
  float radius = 0;
  // A sphere is used because its radius does not change as the camera turns, so the texel size
  // stays constant as well.
  for (const auto& c : corners) radius = std::max(radius, Vector3::Distance(c, centre));
  radius = std::max(radius, 1.0f);

  const Vector3 dir = light.direction;
  // LookRotation needs an up vector that is not parallel to the direction, so a nearly vertical
  // sun uses forward instead.
  const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up();
  // The light's volume starts 50 m before the sphere and ends at its far side. With radius 30,
  // back is 80, the depth range is 110, and the receivers lie between 50 and 110.
  const float back = radius + 50.0f;  // casters behind the receivers still cast
  // Snap the centre to whole shadow texels along the light's axes to keep edges steady.
  const Quaternion rot = Quaternion::LookRotation(dir, up);
  // The width of one map texel in metres: radius 32 with a 2048 map gives 0.03125.
  const float texel = 2 * radius / static_cast<float>(std::max(64, settings.shadowMapSize));
  Vector3 local = Quaternion::Inverse(rot) * centre;
  // With that texel, 1.05 snaps down to 1.03125. Only the two axes across the light are snapped,
  // since movement along it does not shift texels sideways.
  local.x = std::floor(local.x / texel) * texel;
  local.y = std::floor(local.y / texel) * texel;
  centre = rot * local;
  const Vector3 eye = centre - dir * back;
  const Matrix4x4 view = Matrix4x4::TRS(eye, rot, Vector3::one()).inverse();
  light.shadowViewProjection = Ortho(radius, radius, 0.0f, back + radius) * view;
  // The light's bias is in metres: in depth units it shrinks as the shadow's range grows, so that a
  // wide view neither lifts shadows off the ground nor lets surfaces shadow themselves. Moving each
  // receiving point out by about a texel keeps sloped surfaces clear of their own map texels.
  light.shadowBias = sun.shadowBias() / (back + radius);
  light.shadowNormalOffset = 1.5f * texel;

  casters_.clear();
  Plane4 planes[6];
  FrustumPlanes(light.shadowViewProjection, planes);
  for (const LiveRenderer& live : live_) {
    const Renderer* r = live.renderer;
    const Mesh* mesh = live.mesh;
    // A null mesh marks a line, sprite or particle system, none of which casts shadows here.
    if (!mesh || !r->castShadows()) continue;
    if (!OnMask(sun.cullingMask(), r->gameObject()->layer())) continue;
    const Transform* t = r->transform();
    const Matrix4x4& model = t->localToWorldMatrix();
    const Bounds& b = mesh->bounds();
    if (!SphereVisible(planes, model.MultiplyPoint(b.center), b.extents.magnitude() * MaxAbsScale(t->lossyScale())))
      continue;
    const Material* mat = r->sharedMaterial() ? r->sharedMaterial().get() : RenderWorld::Of(engine_).defaultMaterial().get();
    if (mat->transparent()) continue;
    casters_.push_back({mesh, mat, model, 0, true, true});
  }
  // light.shadows is still false at this point, so without casters the meshes are drawn unshadowed
  // and no map is rendered.
  if (casters_.empty()) return;
  light.shadows = true;
  backend_->RenderShadowMap(casters_, light.shadowViewProjection, settings.shadowMapSize);
}

void RenderPipeline::CollectForCamera(const Camera& camera, const ViewData& view) {
  opaque_.clear();
  blended_.clear();
  dynamicRefs_.clear();
  Plane4 planes[6];
  FrustumPlanes(view.viewProjection, planes);
  RenderWorld& world = RenderWorld::Of(engine_);
  const Material* fallback = world.defaultMaterial().get();
  for (const LiveRenderer& live : live_) {
    const Renderer* r = live.renderer;
    if (!camera.DrawsLayer(r->gameObject()->layer())) continue;
    const Transform* t = r->transform();
    if (r->kind() != RendererKind::Mesh) {
      // Dynamic renderers are not tested against the view volume; they are sorted by the distance
      // to their object's position, not to their geometry.
      dynamicRefs_.push_back({r, Vector3::Distance(t->position(), view.cameraPosition)});
      continue;
    }
    const Mesh* mesh = live.mesh;
    const Matrix4x4& model = t->localToWorldMatrix();
    const Bounds& b = mesh->bounds();
    const Vector3 centre = model.MultiplyPoint(b.center);
    if (!SphereVisible(planes, centre, b.extents.magnitude() * MaxAbsScale(t->lossyScale()))) continue;
    const Material* mat = r->sharedMaterial() ? r->sharedMaterial().get() : fallback;
    DrawItem item{mesh, mat, model, Vector3::Distance(centre, view.cameraPosition), r->castShadows(), r->receiveShadows()};
    (mat->transparent() ? blended_ : opaque_).push_back(item);
  }
  // Grouping by material and then mesh puts draws that share state next to each other. Within a
  // group the nearest comes first, so its depth can hide what lies behind.
  std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
    if (qa != qb) return qa < qb;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.sortDistance < b.sortDistance;
  });
  // Blending depends on what is already drawn, so within a queue the farthest surface goes first.
  std::sort(blended_.begin(), blended_.end(), [](const DrawItem& a, const DrawItem& b) {
    const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
    if (qa != qb) return qa < qb;
    return a.sortDistance > b.sortDistance;
  });
  // sortingOrder outranks distance, so a higher order draws on top even when it is farther away.
  // The address settles exact ties and stops them flickering between frames.
  std::sort(dynamicRefs_.begin(), dynamicRefs_.end(), [](const DynamicRef& a, const DynamicRef& b) {
    if (a.renderer->sortingOrder() != b.renderer->sortingOrder())
      return a.renderer->sortingOrder() < b.renderer->sortingOrder();
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.renderer < b.renderer;
  });
}

void RenderPipeline::DrawCamera(Camera& camera, bool base, const LightData& light, const FogData& fog) {
  ViewData view;
  const Matrix4x4 drawnPose = camera.drawnCameraToWorldMatrix();
  view.view = drawnPose.inverse();
  view.projection = camera.projectionMatrix();
  view.viewProjection = view.projection * view.view;
  view.cameraPosition = drawnPose.MultiplyPoint(Vector3::zero());
  view.time = engine_.time().unscaledTime();
  view.viewport = camera.pixelRect();
  const CameraClearFlags flags = camera.clearFlags();
  // A base camera clears colour only for SolidColor and depth unless its flags are Nothing. An
  // overlay never clears colour, since that would erase the picture beneath it; clearing depth
  // lets it draw over nearer base geometry.
  if (base)
    backend_->Clear(view.viewport, flags == CameraClearFlags::SolidColor, camera.backgroundColor(), flags != CameraClearFlags::Nothing);
  else if (flags != CameraClearFlags::Nothing)
    backend_->Clear(view.viewport, false, camera.backgroundColor(), true);

  CollectForCamera(camera, view);
  if (!opaque_.empty()) backend_->DrawMeshes(view, light, fog, opaque_);
  if (!blended_.empty()) backend_->DrawMeshes(view, light, fog, blended_);
  if (dynamicRefs_.empty()) return;

  dynVertices_.clear();
  dynIndices_.clear();
  dynBatches_.clear();
  // Stands in for dynIndices_.size() when only counting, so it must restart together with the
  // batches.
  dynIndicesCounted_ = 0;
  if (backend_->readsDynamicGeometry()) {
    const Transform* ct = camera.transform();
    const Vector3 right = ct->right(), up = ct->up();
    for (const auto& ref : dynamicRefs_) BuildDynamic(*ref.renderer, view, right, up);
  } else {
    for (const auto& ref : dynamicRefs_) CountDynamic(*ref.renderer);
  }
  if (!dynBatches_.empty()) backend_->DrawDynamic(view, fog, dynVertices_, dynIndices_, dynBatches_);
}

void RenderPipeline::BuildDynamic(const Renderer& r, const ViewData& view, Vector3 camRight, Vector3 camUp) {
  const Material* mat = r.sharedMaterial().get();
  const Color tint = mat ? mat->color() : Color::white();
  const Texture* tex = mat && mat->mainTexture() ? mat->mainTexture().get() : nullptr;
  const BlendMode blend = mat && mat->renderMode() == RenderMode::Additive ? BlendMode::Additive : BlendMode::Alpha;
  // Noted before anything is appended, so that the batch at the end covers exactly this renderer's
  // indices. The early returns below happen before any vertex is added.
  const auto firstIndex = static_cast<std::uint32_t>(dynIndices_.size());
  auto vert = [&](Vector3 p, float u, float v, Color c) {
    dynVertices_.push_back({p.x, p.y, p.z, u, v, c.ToColor32()});
  };
  auto quad = [&](std::uint32_t base) {
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) dynIndices_.push_back(base + i);
  };

  const Transform* t = r.transform();
  switch (r.kind()) {
    case RendererKind::Line: {
      const auto& line = static_cast<const LineRenderer&>(r);
      const auto& pts = line.positions();
      const size_t n = pts.size();
      if (n < 2) return;
      // A loop repeats its first point to close the ribbon: 4 points give 5 vertex pairs and 4
      // segments. Since count is at least 2, the division by count - 1 is never by zero.
      const size_t count = line.loop() ? n + 1 : n;
      const Matrix4x4& m = t->localToWorldMatrix();
      auto point = [&](size_t i) { return line.useWorldSpace() ? pts[i % n] : m.MultiplyPoint(pts[i % n]); };
      for (size_t i = 0; i < count; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(count - 1);
        const Vector3 p = point(i);
        const Vector3 prev = i > 0 ? point(i - 1) : (line.loop() ? point(n - 1) : p);
        // At both ends of a loop the neighbours are point(n - 1) and point(1), so the seam gets
        // the same tangent from either side.
        const Vector3 next = i + 1 < count ? point(i + 1) : (line.loop() ? point(1) : p);
        Vector3 tangent = (next - prev).normalized();
        // Perpendicular to both the line and the sight line, which turns the ribbon's flat side to
        // the camera.
        Vector3 side = Vector3::Cross(tangent, (p - view.cameraPosition)).normalized();
        // A usable side has length 1. Where points coincide or the line runs straight at the
        // camera the cross product has no direction, and the camera's up is used.
        if (side.sqrMagnitude() < 0.5f) side = camUp;
        const float width = line.startWidth() + (line.endWidth() - line.startWidth()) * f;
        const Color c = Color::LerpUnclamped(line.startColor(), line.endColor(), f) * tint;
        vert(p - side * (width * 0.5f), f, 0, c);
        vert(p + side * (width * 0.5f), f, 1, c);
      }
      const auto base = static_cast<std::uint32_t>(dynVertices_.size() - count * 2);
      for (std::uint32_t i = 0; i + 1 < count; ++i) {
        const std::uint32_t a = base + i * 2;
        // Two triangles join one vertex pair to the next: with base 0, the second segment uses 2,
        // 3, 5 and 2, 5, 4.
        for (std::uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) dynIndices_.push_back(a + k);
      }
      break;
    }
    case RendererKind::Sprite: {
      const auto& sr = static_cast<const SpriteRenderer&>(r);
      const Sprite* s = sr.sprite().get();
      if (!s) return;
      // A texture on the material wins over the sprite's own, but the coordinates still come from
      // the sprite.
      if (!tex) tex = s->texture().get();
      const Rect rect = s->rect();
      const float w = rect.width / s->pixelsPerUnit(), h = rect.height / s->pixelsPerUnit();
      // The pivot is a fraction of the size and lands on the object's origin: 64 pixels at 32 per
      // unit with pivot 0.5 span -1 to 1.
      const float x0 = -s->pivot().x * w, y0 = -s->pivot().y * h;
      float u0, v0, u1, v1;
      s->uv(u0, v0, u1, v1);
      // Flipping swaps texture coordinates only, so the quad stays in place even with an
      // off-centre pivot.
      if (sr.flipX()) std::swap(u0, u1);
      if (sr.flipY()) std::swap(v0, v1);
      const Matrix4x4& m = t->localToWorldMatrix();
      const Color c = sr.color() * tint;
      const auto base = static_cast<std::uint32_t>(dynVertices_.size());
      vert(m.MultiplyPoint({x0, y0, 0}), u0, v0, c);
      vert(m.MultiplyPoint({x0, y0 + h, 0}), u0, v1, c);
      vert(m.MultiplyPoint({x0 + w, y0 + h, 0}), u1, v1, c);
      vert(m.MultiplyPoint({x0 + w, y0, 0}), u1, v0, c);
      quad(base);
      break;
    }
    case RendererKind::Particles: {
      const auto& ps = static_cast<const ParticleSystem&>(r);
      if (ps.particleCount() == 0) return;
      if (!tex) tex = dot_.get();
      const bool local = ps.simulationSpace == ParticleSpace::Local;
      const Matrix4x4& m = t->localToWorldMatrix();
      const Particle* parts = ps.particles();
      for (int i = 0; i < ps.particleCount(); ++i) {
        const Particle& p = parts[i];
        // The object's matrix applies to local positions and velocities, but not to the particle
        // size.
        const Vector3 pos = local ? m.MultiplyPoint(p.position) : p.position;
        const float half = ps.CurrentSize(p) * 0.5f;
        Vector3 rx, ry;
        const Vector3 motion = local ? m.MultiplyVector(p.velocity) : p.velocity;
        // Stretched: the long side along the motion as seen from the camera, the short side across.
        const Vector3 across = ps.velocityStretch > 0 ? Vector3::Cross(motion, pos - view.cameraPosition) : Vector3{};
        // The cross product vanishes when a particle is at rest or flies along the line of sight;
        // it is then drawn as an ordinary rotated quad.
        if (across.sqrMagnitude() > 1e-8f) {
          // The full length is speed times stretch plus the size: at speed 4, stretch 0.05 and
          // size 0.1 the quad is 0.3 long and 0.1 wide.
          ry = motion * ps.velocityStretch * 0.5f + motion.normalized() * half;
          rx = across.normalized() * half;
        } else {
          const float a = p.rotation * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
          rx = (camRight * ca + camUp * sa) * half;
          ry = (camUp * ca - camRight * sa) * half;
        }
        const Color c = ps.CurrentColor(p) * tint;
        const auto base = static_cast<std::uint32_t>(dynVertices_.size());
        vert(pos - rx - ry, 0, 0, c);
        vert(pos - rx + ry, 0, 1, c);
        vert(pos + rx + ry, 1, 1, c);
        vert(pos + rx - ry, 1, 0, c);
        quad(base);
      }
      break;
    }
    case RendererKind::Mesh:
      return;
  }
  AppendBatch(tex, blend, firstIndex, static_cast<std::uint32_t>(dynIndices_.size()) - firstIndex);
}

// The batches BuildDynamic would make, with their index counts, and no vertices or indices.
void RenderPipeline::CountDynamic(const Renderer& r) {
  // Texture, blending and the early returns must match BuildDynamic, or the counted batches would
  // differ from the drawn ones.
  const Material* mat = r.sharedMaterial().get();
  const Texture* tex = mat && mat->mainTexture() ? mat->mainTexture().get() : nullptr;
  const BlendMode blend = mat && mat->renderMode() == RenderMode::Additive ? BlendMode::Additive : BlendMode::Alpha;
  std::uint32_t indexCount = 0;
  switch (r.kind()) {
    case RendererKind::Line: {
      const auto& line = static_cast<const LineRenderer&>(r);
      const size_t n = line.positions().size();
      if (n < 2) return;
      const size_t count = line.loop() ? n + 1 : n;
      // Six indices per segment, as in BuildDynamic: a loop of 4 points gives 24.
      indexCount = static_cast<std::uint32_t>((count - 1) * 6);
      break;
    }
    case RendererKind::Sprite: {
      const Sprite* s = static_cast<const SpriteRenderer&>(r).sprite().get();
      if (!s) return;
      if (!tex) tex = s->texture().get();
      indexCount = 6;
      break;
    }
    case RendererKind::Particles: {
      const auto& ps = static_cast<const ParticleSystem&>(r);
      if (ps.particleCount() == 0) return;
      if (!tex) tex = dot_.get();
      indexCount = static_cast<std::uint32_t>(ps.particleCount()) * 6;
      break;
    }
    case RendererKind::Mesh:
      return;
  }
  // The running count serves as the first index, so consecutive renderers stay contiguous and
  // merge just as built ones do.
  AppendBatch(tex, blend, dynIndicesCounted_, indexCount);
  dynIndicesCounted_ += indexCount;
}

// Adds a run of indices to the last batch when it continues it with the same texture and blending.
void RenderPipeline::AppendBatch(const Texture* tex, BlendMode blend, std::uint32_t firstIndex,
                                 std::uint32_t indexCount) {
  if (indexCount == 0) return;
  if (!dynBatches_.empty()) {
    DynamicBatch& last = dynBatches_.back();
    // Only the last batch is a candidate, which preserves the sorted draw order. A batch at 0 with
    // 12 indices takes a run of 6 starting at 12 and grows to 18.
    if (last.texture == tex && last.blend == blend && last.firstIndex + last.indexCount == firstIndex) {
      last.indexCount += indexCount;
      return;
    }
  }
  dynBatches_.push_back({tex, blend, true, firstIndex, indexCount});
}

}  // namespace engine
