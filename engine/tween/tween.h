#pragma once
// Handles to pooled tweens.
//
// A Tween is a small copyable handle (manager, slot, generation). The tween it names lives in the
// TweenManager's pool; once the tween has completed or been killed the handle reads as inactive, and
// a recycled slot never answers for an old handle, so holding a handle after the fact is safe.
//
// Settings (ease, loops, delay, relative, unscaled time, callbacks) are meant to be chained right
// after creation, before the tween's first update:
//
//   Tweens::Move(t, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo);
//
// A tween begins at the first frame update after its creation: it reads its start value then and
// advances by that frame's time. Tweens are advanced once per frame, at the start of the frame.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/routine.h"
#include "engine/tween/easing.h"

namespace engine {

class TweenManager;

enum class LoopType : std::uint8_t {
  Restart,      // every loop runs from the start value to the end value
  Yoyo,         // odd loops run backwards
  Incremental,  // every loop continues from where the previous one ended
};

class Tween {
 public:
  Tween() = default;

  // Not yet completed or killed.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  explicit operator bool() const { return IsActive(); }

  // Stops the tween where it stands (with `complete`, first jumps to its end as Complete() does).
  void Kill(bool complete = false) const;
  // Jumps to the end value (the end of the last loop; for endless loops, of the current loop),
  // calls the complete callback and ends the tween.
  void Complete() const;
  void Pause() const;
  void Play() const;

  const Tween& SetEase(Ease ease) const;
  // `loops` = number of runs; -1 runs for ever.
  const Tween& SetLoops(int loops, LoopType type = LoopType::Restart) const;
  // The end value is an offset from the start value.
  const Tween& SetRelative(bool relative = true) const;
  // True: advanced by unscaled time (keeps running while the game clock is stopped).
  const Tween& SetUpdate(bool unscaledTime) const;
  // Seconds to wait before starting.
  const Tween& SetDelay(float seconds) const;
  // Called after every update of the value.
  const Tween& OnUpdate(std::function<void()> callback) const;
  // Called once when the tween completes (not when it is killed).
  const Tween& OnComplete(std::function<void()> callback) const;

  // Length of one loop in seconds (of all loops with `includeLoops`; endless = infinity).
  float Duration(bool includeLoops = false) const;
  // Seconds played since the start (after the delay), all loops included.
  float Elapsed() const;
  int CompletedLoops() const;

  // A routine that stays suspended until the tween has completed or been killed. Works with every
  // scheduler that runs child routines.
  Routine WaitForCompletion() const;
  // The same as a non-routine wait object (honoured by the engine's routine runner).
  std::shared_ptr<YieldInstruction> WaitForCompletionInstruction() const;

  bool operator==(const Tween& o) const = default;

 protected:
  friend class TweenManager;
  friend class Sequence;
  Tween(TweenManager* manager, std::uint32_t slot, std::uint32_t generation)
      : manager_(manager), slot_(slot), generation_(generation) {}

  TweenManager* manager_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

// A timeline of tweens. Tweens added to a sequence are played by it (not on their own any more):
// Append puts a tween after everything so far, Join starts it with the last appended one, Insert at a
// given time. The sequence has its own loops, delay, callbacks and time mode.
class Sequence : public Tween {
 public:
  Sequence() = default;

  const Sequence& Append(const Tween& tween) const;
  const Sequence& Join(const Tween& tween) const;
  const Sequence& Insert(float atPosition, const Tween& tween) const;
  const Sequence& AppendInterval(float seconds) const;
  const Sequence& PrependInterval(float seconds) const;
  const Sequence& AppendCallback(std::function<void()> callback) const;
  const Sequence& InsertCallback(float atPosition, std::function<void()> callback) const;

 private:
  friend class TweenManager;
  using Tween::Tween;
};

}  // namespace engine
