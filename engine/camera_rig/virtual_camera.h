#pragma once
// A virtual camera: while active it drives the rendering camera, keeping its own orientation and
// moving back along its forward axis until a target group's bounding sphere fits the view, with
// exponential damping in scaled time. Its pose and lens are copied to the camera every late update.
#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/camera_rig/target_group.h"

namespace engine {

class VirtualCamera : public ComponentBase<VirtualCamera> {
 public:
  Ref<Camera> outputCamera;   // the rendering camera it drives
  Ref<TargetGroup> follow;    // framed group; none: the pose stays as set
  float fieldOfView = 60;     // lens, vertical degrees
  float damping = 0.6f;       // seconds to close most of the gap; 0 = snap
  float framingMargin = 0.85f;  // > 1 leaves room around the group; radii are generous already

  void LateUpdate() override;
  void OnEnable() override { snapNext_ = false; }
  // The camera position that frames `centre` with `radius` along `forward` for this lens and aspect.
  static Vector3 FramingPosition(Vector3 centre, float radius, Vector3 forward, float fovDegrees, float aspect,
                                 float margin);
  // Jumps straight to the framing on the next update instead of easing there.
  void SnapNextUpdate() { snapNext_ = true; }

 private:
  bool snapNext_ = false;
};

}  // namespace engine
