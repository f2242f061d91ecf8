#pragma once
// Cameras: a view into the scene drawn by the render pipeline.
//
// Camera space is left-handed like the world: x right, y up, z forward (the camera looks along
// its transform's +z). Screen points are pixels of the drawing resolution (origin bottom-left, z =
// distance in front of the camera along its forward axis); viewport points are the same in [0, 1].
//
// A base camera draws the layers of its culling mask into the screen (or its target texture),
// then each camera of its overlay stack draws on top with a cleared depth buffer. Cameras are drawn
// in order of `depth`; the main camera is the first enabled camera tagged "MainCamera".
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"
#include "engine/render/ray.h"
#include "engine/render/sprite.h"

namespace engine {

class Engine;
class RenderTexture;

enum class CameraClearFlags { SolidColor, Depth, Nothing };
enum class CameraRenderType { Base, Overlay };

class Camera final : public ComponentBase<Camera> {
 public:
  Camera() = default;
  Camera(const Camera& o);
  ~Camera() override;

  // The first enabled camera tagged "MainCamera" in `engine`, or nullptr.
  static Camera* main(Engine& engine);

  float fieldOfView() const { return fieldOfView_; }  // vertical, degrees
  void set_fieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  void set_nearClipPlane(float d) { near_ = d; }
  float farClipPlane() const { return far_; }
  void set_farClipPlane(float d) { far_ = d; }
  bool orthographic() const { return orthographic_; }
  void set_orthographic(bool on) { orthographic_ = on; }
  float orthographicSize() const { return orthographicSize_; }  // half the view height
  void set_orthographicSize(float s) { orthographicSize_ = s; }
  // Width over height; follows the pixel rect unless set. ResetAspect() returns to following.
  float aspect() const;
  void set_aspect(float a) { aspect_ = a; aspectSet_ = true; }
  void ResetAspect() { aspectSet_ = false; }

  Color backgroundColor() const { return background_; }
  void set_backgroundColor(Color c) { background_ = c; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void set_clearFlags(CameraClearFlags f) { clearFlags_ = f; }
  // Bit i set = objects on layer i are drawn. All layers by default.
  int cullingMask() const { return cullingMask_; }
  void set_cullingMask(int mask) { cullingMask_ = mask; }
  bool DrawsLayer(int layer) const {
    return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(cullingMask_) >> layer) & 1u) != 0;
  }
  float depth() const { return depth_; }
  void set_depth(float d) { depth_ = d; }

  CameraRenderType renderType() const { return renderType_; }
  void set_renderType(CameraRenderType t) { renderType_ = t; }
  // Overlay cameras drawn after this base camera, in order.
  const std::vector<Ref<Camera>>& cameraStack() const { return stack_; }
  std::vector<Ref<Camera>>& mutableCameraStack() { return stack_; }
  void AddToStack(Camera* overlay);
  void RemoveFromStack(Camera* overlay);

  // Normalised viewport rectangle within the target (0, 0, 1, 1 = all of it).
  Rect rect() const { return rect_; }
  void set_rect(Rect r) { rect_ = r; }
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void set_targetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

  // Size of the target (the screen or the target texture) and the pixel rectangle drawn into.
  int targetWidth() const;
  int targetHeight() const;
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const;

  // A displacement of the drawn view only (camera shake): `offset` metres along the camera's own
  // axes and `rollDegrees` about its forward axis. Rays and the conversions above ignore it, so
  // what a tap hits never depends on a shake.
  void set_shake(Vector3 offset, float rollDegrees) {
    shakeOffset_ = offset;
    shakeRoll_ = rollDegrees;
  }
  Vector3 shakeOffset() const { return shakeOffset_; }
  float shakeRoll() const { return shakeRoll_; }
  // The pose the view is drawn from: the transform's, shaken.
  Matrix4x4 drawnCameraToWorldMatrix() const;
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // The ray from the near plane through a screen point (its z is ignored).
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ViewportPointToRay(Vector3 viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  bool orthographic_ = false;
  float orthographicSize_ = 5.0f;
  float aspect_ = 0.5625f;
  bool aspectSet_ = false;
  Color background_{0.19f, 0.30f, 0.47f, 1.0f};
  CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
  int cullingMask_ = -1;
  float depth_ = 0;
  CameraRenderType renderType_ = CameraRenderType::Base;
  std::vector<Ref<Camera>> stack_;
  Rect rect_{0, 0, 1, 1};
  std::shared_ptr<RenderTexture> target_;
  Vector3 shakeOffset_{};
  float shakeRoll_ = 0;
  long registrySlot_ = -1;
  friend class RenderWorld;
};

}  // namespace engine
