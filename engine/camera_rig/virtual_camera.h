#pragma once
// A virtual camera: while active it drives the rendering camera. It keeps its own orientation and
// moves so that a target group fills the view: it stands as close as it can while every member,
// with its room around it, stays inside the view, and within the freedom that leaves it puts the
// group's weighted centre as near the middle of the framed part of the view as it can (the view
// less optional strips at its top and bottom); it never comes nearer to that
// centre than a set distance. It moves there with
// exponential damping in scaled time; its pose and lens are copied to the camera every late update.
#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/camera_rig/target_group.h"

namespace engine {

class VirtualCamera : public ComponentBase<VirtualCamera> {
 public:
  Ref<Camera> outputCamera;   // the rendering camera it drives
  Ref<TargetGroup> follow;    // framed group; none: the pose stays as set
  float fieldOfView = 60;     // lens, vertical degrees
  float damping = 0.6f;       // seconds to close most of the gap; 0 = snap
  // The share of each member's room that must stay inside the view, up and down and across: 1
  // keeps all of it, less lets the rooms run off the edges, more leaves space beyond. A tall
  // narrow view may keep less of the rooms across than up and down.
  struct Framing {
    float margin = 1;        // up and down
    float marginAcross = 1;  // across
    float minimumDistance = 0;  // metres from the weighted centre along the view, at least
    // Shares of the view's height left out of the framing at the top and the bottom (where a
    // screen's own controls sit).
    float insetTop = 0, insetBottom = 0;
  };
  Framing framing;

  void LateUpdate() override;
  void OnEnable() override { snapNext_ = false; }
  // The camera position, for a camera turned by `rotation` with this lens and aspect, that frames
  // `group` as described above; false when the group has no live member with a positive weight.
  static bool FramingPosition(const TargetGroup& group, Quaternion rotation, float fovDegrees, float aspect,
                              const Framing& framing, Vector3& out);
  // Jumps straight to the framing on the next update instead of easing there.
  void SnapNextUpdate() { snapNext_ = true; }

 private:
  bool snapNext_ = false;
};

}  // namespace engine
