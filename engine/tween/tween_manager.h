#pragma once
// The service that owns and advances every tween: engine.Get<TweenManager>(), installed on first use
// by TweenManager::Of(engine). It is advanced once per frame at the start of the frame (the Events
// phase), with the frame's scaled or unscaled time per tween.
//
// Tween objects are pooled: a finished tween's slot, with its buffers, is reused by the next one, so
// tweening in steady state allocates nothing per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace engine {

class Engine;

enum class PathType : std::uint8_t { Linear, CatmullRom };

// What a value tween animates: up to four floats read and written through plain function pointers
// (no allocation), or through std::function for custom getters and setters.
struct TweenTarget {
  using Getter = void (*)(void* object, float* out);
  using Setter = void (*)(void* object, const float* in);

  void* object = nullptr;                 // also the key of TweenManager::Kill(object)
  std::shared_ptr<LifeToken> life;        // when set, the tween ends quietly once the target is gone
  int dims = 1;                           // 1 to 4 floats
  Getter get = nullptr;
  Setter set = nullptr;
  std::function<void(float*)> customGet;  // used when `get` is null
  std::function<void(const float*)> customSet;
  bool angles = false;                    // degrees: a non-relative tween takes the shorter way round
};

class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The engine's tween manager, created, provided and hooked into the frame on first use.
  static TweenManager& Of(Engine& engine);
  // The current engine's.
  static TweenManager& Current();

  // A tween from the target's current value (read at the first update) to `end`.
  Tween To(const TweenTarget& target, const float* end, float duration);
  // Moves a position along the waypoints (the start position is read at the first update).
  Tween Path(const TweenTarget& target, const Vector3* waypoints, int count, float duration, PathType type);
  // Shakes the value about its start with a decaying oscillation and returns to it.
  Tween Punch(const TweenTarget& target, const float* punch, float duration, int vibrato, float elasticity);
  Sequence NewSequence();

  // Kills every tween (playing alone) whose target object is `object`. Returns how many.
  int Kill(const void* object, bool complete = false);
  void KillAll();

  // Advances every playing tween; the engine hook calls this once per frame.
  void Update(float deltaTime, float unscaledDeltaTime);

  // Tweens playing on their own (sequence members not counted).
  int activeCount() const;
  // Pool slots ever created (live and free).
  int poolSize() const { return static_cast<int>(cores_.size()); }

 private:
  friend class Tween;
  friend class Sequence;
  struct Core;

  Core* Resolve(std::uint32_t slot, std::uint32_t generation) const;
  Core& Allocate(int kind);
  void Release(Core& core);
  void Goto(Core& core, float elapsed, bool fireCallbacks);
  void GotoTweener(Core& core, float elapsed);
  void GotoSequence(Core& core, float elapsed, bool fireCallbacks);
  void Capture(Core& core);
  void Apply(Core& core, const float* value);
  void FinishSequenceLayout(Core& core);
  float FullDuration(const Core& core) const;
  void CompleteNow(Core& core);
  void AddChild(Core& sequence, Core& child, float at);

  std::vector<std::unique_ptr<Core>> cores_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> active_;
  bool updating_ = false;
};

}  // namespace engine
