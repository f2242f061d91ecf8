#pragma once
// Animation clips: keyframed local rotations (and optionally positions) of named bones, and a
// controller: named states, each playing one clip.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

struct RotationKey {
  float time = 0;  // seconds from the clip start
  Quaternion rotation;
};

struct PositionKey {
  float time = 0;
  Vector3 position;
};

struct BoneCurve {
  std::string bone;
  std::vector<RotationKey> rotations;  // sorted by time
  std::vector<PositionKey> positions;  // sorted by time; may be empty
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;   // seconds
  bool loop = true;
  std::vector<BoneCurve> curves;

  // The rotation of curve `c` at `time` (clamped to the keys; spherical interpolation between them).
  static Quaternion SampleRotation(const BoneCurve& c, float time);
  static bool SamplePosition(const BoneCurve& c, float time, Vector3& out);
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorState> states;
  std::string defaultState;
  const AnimatorState* Find(const std::string& state) const;
};

// Reads a controller file (JSON, see docs/animation.md). Raises std::runtime_error naming the file
// and the problem.
std::shared_ptr<AnimatorController> LoadAnimatorController(const std::filesystem::path& file);

}  // namespace engine
