/*
 * Advances pooled tweens from an engine frame hook and writes their values into targets. Handles
 * reach a core through Resolve, which compares generations, so a handle to an ended tween finds
 * nothing. Update adds the frame's time to each running top-level core; Goto turns that total into
 * a value, or moves a sequence's members along its timeline, and Apply writes the value. Ending a
 * tween only clears alive and raises the generation: the core returns to the free list at the end
 * of an Update, so references held across callbacks stay valid until then.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/waits.h"

namespace engine {

namespace {
enum Kind { kTweener = 0, kSequence = 1, kCallback = 2, kInterval = 3 };
// How a tweener turns progress into a value: a straight blend, a walk along sampled points, or a
// swing around the start value.
enum class Mode : std::uint8_t { Lerp, Path, Punch };
constexpr int kCurveSubdivisions = 12;
constexpr float kPi = 3.14159265358979f;

// Brings an angle into (-180, 180] so that a turn takes the shorter way: from 10 to 350 degrees
// the difference 340 becomes -20.
float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the bend.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

// A decaying oscillation: 0 at both ends, `vibrato` swings, backward swings scaled by `elasticity`.
float PunchShape(float p, int vibrato, float elasticity) {
  if (p <= 0 || p >= 1) return 0;
  // With vibrato 10, p = 0.05 gives 0.95 and p = 0.15 gives -0.85, which an elasticity of 0.5
  // reduces to -0.425.
  float s = std::sin(p * static_cast<float>(std::max(vibrato, 1)) * kPi) * (1 - p);
  return s < 0 ? s * std::clamp(elasticity, 0.0f, 1.0f) : s;
}
}  // namespace

// State of one tweener, sequence or callback member. The pool holds cores by unique_ptr, so their
// addresses stay put when a callback creates tweens and cores_ grows.
struct TweenManager::Core {
  std::uint32_t slot = 0;
  // Raised whenever alive is cleared, so handles made before that no longer match.
  std::uint32_t generation = 1;
  int kind = kTweener;
  Mode mode = Mode::Lerp;
  bool alive = false;          // allocated and neither completed nor killed
  bool paused = false;
  bool started = false;        // start values read
  bool completeFired = false;  // as a sequence member: its end was reached in this loop
  bool fired = false;          // callback member: called in this loop
  bool inSequence = false;
  bool unscaled = false;
  bool relative = false;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Default;
  float duration = 0;
  float delayLeft = 0;
  float elapsed = 0;
  int completedLoops = 0;

  TweenTarget target;
  float start[4] = {};
  // For a punch this holds the size of the swing, for a relative tween the offset from the start.
  float end[4] = {};
  float change[4] = {};

  std::vector<Vector3> waypoints;
  std::vector<Vector3> samples;
  // Distance along the path up to each sample; as long as samples, starting at 0.
  std::vector<float> sampleLengths;
  PathType pathType = PathType::Linear;

  int vibrato = 10;
  float elasticity = 1;

  std::vector<std::uint32_t> children;
  float at = 0;               // position inside the parent sequence
  float lastAppendStart = 0;  // where Join places the next member
  // Timeline position and loop reached by the last step; the next step plays members onward from
  // here.
  float lastLocal = 0;
  int lastLoop = 0;

  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  std::function<void()> callback;
};

// The pool starts with room for a busy screen's tweens (the reward and menu sequences at a level's
// end included), so that play draws on it without growing; beyond that it grows by one slot.
constexpr std::uint32_t kPrewarmedCores = 64;

TweenManager::TweenManager() {
  cores_.reserve(kPrewarmedCores);
  free_.reserve(kPrewarmedCores);
  active_.reserve(kPrewarmedCores);
  for (std::uint32_t i = 0; i < kPrewarmedCores; ++i) {
    cores_.push_back(std::make_unique<Core>());
    cores_.back()->slot = i;
  }
  for (std::uint32_t i = kPrewarmedCores; i-- > 0;) free_.push_back(i);  // slot 0 is handed out first
}
TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Of(Engine& engine) {
  if (auto* m = engine.Get<TweenManager>()) return *m;
  auto manager = std::make_shared<TweenManager>();
  TweenManager* raw = manager.get();
  engine.Provide<TweenManager>(manager);
  Engine* e = &engine;
  // The hook compares pointers before it touches the manager, so it does nothing once the engine
  // provides a different one.
  engine.AddHook(FramePhase::Events, [raw, e] {
    if (e->Get<TweenManager>() == raw) raw->Update(e->time().deltaTime(), e->time().unscaledDeltaTime());
  });
  return *raw;
}

TweenManager& TweenManager::Current() { return Of(Engine::Current()); }

TweenManager::Core* TweenManager::Resolve(std::uint32_t slot, std::uint32_t generation) const {
  if (slot >= cores_.size()) return nullptr;
  Core* c = cores_[slot].get();
  return (c->alive && c->generation == generation) ? c : nullptr;
}

// Takes a free core, or grows the pool by one, and resets the settings left by its previous use.
// Callbacks and lists were already cleared by Release; the generation is kept, as it was raised
// when that use ended.
TweenManager::Core& TweenManager::Allocate(int kind) {
  Core* c;
  if (!free_.empty()) {
    c = cores_[free_.back()].get();
    free_.pop_back();
  } else {
    cores_.push_back(std::make_unique<Core>());
    c = cores_.back().get();
    c->slot = static_cast<std::uint32_t>(cores_.size() - 1);
  }
  c->kind = kind;
  c->mode = Mode::Lerp;
  c->alive = true;
  c->paused = c->started = c->completeFired = c->fired = c->inSequence = c->unscaled = c->relative = false;
  c->loops = 1;
  c->loopType = LoopType::Restart;
  c->ease = Ease::Default;
  c->duration = c->delayLeft = c->elapsed = 0;
  c->completedLoops = 0;
  c->at = c->lastAppendStart = c->lastLocal = 0;
  c->lastLoop = 0;
  // A callback has no running time of its own: its sequence fires it and later releases it.
  if (kind != kCallback) active_.push_back(c->slot);
  return *c;
}

// Members go back to the pool with their sequence, and those still alive end here, so their
// handles turn inactive. Emptying the functions frees what they captured, while the cleared
// vectors keep their capacity for the next use.
void TweenManager::Release(Core& c) {
  for (std::uint32_t child : c.children) Release(*cores_[child]);
  c.children.clear();
  if (c.alive) {
    c.alive = false;
    ++c.generation;
  }
  c.target.life.reset();
  c.target.customGet = nullptr;
  c.target.customSet = nullptr;
  c.target.object = nullptr;
  c.onUpdate = nullptr;
  c.onComplete = nullptr;
  c.callback = nullptr;
  c.waypoints.clear();
  c.samples.clear();
  c.sampleLengths.clear();
  free_.push_back(c.slot);
}

Tween TweenManager::To(const TweenTarget& target, const float* end, float duration) {
  Core& c = Allocate(kTweener);
  c.target = target;
  c.duration = std::max(duration, 0.0f);
  // The core's arrays hold four floats, so dims must not exceed 4. The start value is read later,
  // by Capture.
  for (int i = 0; i < target.dims; ++i) c.end[i] = end[i];
  return Tween(this, c.slot, c.generation);
}

Tween TweenManager::Path(const TweenTarget& target, const Vector3* waypoints, int count, float duration, PathType type) {
  Core& c = Allocate(kTweener);
  c.mode = Mode::Path;
  c.target = target;
  c.target.dims = 3;
  c.duration = std::max(duration, 0.0f);
  c.pathType = type;
  c.waypoints.assign(waypoints, waypoints + std::max(count, 0));
  return Tween(this, c.slot, c.generation);
}

Tween TweenManager::Punch(const TweenTarget& target, const float* punch, float duration, int vibrato, float elasticity) {
  Core& c = Allocate(kTweener);
  c.mode = Mode::Punch;
  c.target = target;
  c.target.angles = false;
  c.duration = std::max(duration, 0.0f);
  c.vibrato = vibrato;
  c.elasticity = elasticity;
  c.ease = Ease::Linear;
  for (int i = 0; i < target.dims; ++i) c.end[i] = punch[i];
  return Tween(this, c.slot, c.generation);
}

Sequence TweenManager::NewSequence() {
  Core& c = Allocate(kSequence);
  c.ease = Ease::Linear;
  return Sequence(this, c.slot, c.generation);
}

int TweenManager::Kill(const void* object, bool complete) {
  int n = 0;
  // Indexed, because a complete callback may create tweens and reallocate active_. Members of a
  // sequence are skipped: they end with it.
  for (size_t i = 0; i < active_.size(); ++i) {
    Core& c = *cores_[active_[i]];
    if (!c.alive || c.inSequence || c.kind != kTweener || c.target.object != object) continue;
    if (complete)
      CompleteNow(c);
    else {
      c.alive = false;
      ++c.generation;
    }
    ++n;
  }
  return n;
}

// Ends top-level tweens without calling their complete callbacks; the next Update recycles them
// together with any members.
void TweenManager::KillAll() {
  for (size_t i = 0; i < active_.size(); ++i) {
    Core& c = *cores_[active_[i]];
    if (c.alive && !c.inSequence) {
      c.alive = false;
      ++c.generation;
    }
  }
}

int TweenManager::activeCount() const {
  int n = 0;
  for (std::uint32_t s : active_)
    if (cores_[s]->alive && !cores_[s]->inSequence) ++n;
  return n;
}

// Running time of all loops: 4 loops of 0.5 s give 2. An endless tween counts as a single loop
// inside a sequence, since an infinite member would leave the timeline without an end.
float TweenManager::FullDuration(const Core& c) const {
  if (c.kind == kCallback) return 0;
  if (c.loops < 0) return c.inSequence ? c.duration : std::numeric_limits<float>::infinity();
  return c.duration * static_cast<float>(std::max(c.loops, 1));
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
  updating_ = true;
  // Tweens created by callbacks during this pass lie beyond n and wait for the next frame.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    Core& c = *cores_[active_[i]];
    if (!c.alive || c.inSequence || c.paused) continue;
    float dt = c.unscaled ? unscaledDeltaTime : deltaTime;
    if (c.delayLeft > 0) {
      c.delayLeft -= dt;
      if (c.delayLeft > 0) continue;
      // The part of the frame left over after the delay counts as playing time: with 0.05 s of
      // delay left and a frame of 0.08 s, the tween starts 0.03 s in.
      dt = -c.delayLeft;
      c.delayLeft = 0;
    }
    c.elapsed += dt;
    Goto(c, c.elapsed, true);
    // Goto ends the core when its target is gone, and a sequence's callback may kill it; neither
    // case may reach the callbacks below.
    if (!c.alive) continue;
    if (c.onUpdate) c.onUpdate();
    if (!c.alive) continue;
    // An endless tween of zero length would never advance, so it ends after one update.
    bool finished = c.loops >= 0 ? c.elapsed >= FullDuration(c) : c.duration <= 0;
    if (finished) {
      // Ended before the callback runs, so inside it the handle already reads as inactive.
      c.alive = false;
      ++c.generation;
      if (c.onComplete) c.onComplete();
    }
  }
  // Compact: drop finished, killed and adopted tweens; recycle the finished and killed ones.
  size_t k = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    Core& c = *cores_[active_[i]];
    // Even a killed member stays with its sequence: releasing it here as well would put its slot
    // on the free list twice.
    if (c.inSequence) continue;  // owned by its sequence now
    if (!c.alive) {
      Release(c);
      continue;
    }
    active_[k++] = active_[i];
  }
  active_.resize(k);
  updating_ = false;
}

// Reads the start value at the first step rather than at creation, and works out the change from
// it. If the target's owner is already gone, the tween ends without a complete callback.
void TweenManager::Capture(Core& c) {
  c.started = true;
  const TweenTarget& t = c.target;
  if (t.life && !t.life->alive) {
    c.alive = false;
    ++c.generation;
    return;
  }
  if (t.get)
    t.get(t.object, c.start);
  else if (t.customGet)
    t.customGet(c.start);
  if (c.mode == Mode::Lerp) {
    for (int i = 0; i < t.dims; ++i) {
      c.change[i] = c.relative ? c.end[i] : c.end[i] - c.start[i];
      // Only absolute angles take the short way; a relative 720 keeps its two full turns.
      if (t.angles && !c.relative) c.change[i] = WrapDegrees(c.change[i]);
    }
  } else if (c.mode == Mode::Punch) {
    for (int i = 0; i < t.dims; ++i) c.change[i] = c.end[i];
  } else {
    // Path: the start point, then the waypoints; sampled densely for an even speed.
    Vector3 first(c.start[0], c.start[1], c.start[2]);
    Vector3 offset = c.relative ? first : Vector3::zero();
    // Index 0 is the start and i the waypoint i - 1. Clamping repeats the end points, which gives
    // the first and last curve segments their missing neighbours.
    auto point = [&](int i) -> Vector3 {
      int count = static_cast<int>(c.waypoints.size());
      i = std::clamp(i, 0, count);
      return i == 0 ? first : c.waypoints[static_cast<size_t>(i - 1)] + offset;
    };
    int count = static_cast<int>(c.waypoints.size());
    c.samples.clear();
    c.samples.push_back(first);
    for (int seg = 0; seg < count; ++seg) {
      if (c.pathType == PathType::Linear) {
        c.samples.push_back(point(seg + 1));
        continue;
      }
      // Begins at 1 because the segment's first point is already the last sample. Three waypoints
      // give 1 + 3 * 12 = 37 samples.
      for (int s = 1; s <= kCurveSubdivisions; ++s)
        c.samples.push_back(CatmullRom(point(seg - 1), point(seg), point(seg + 1), point(seg + 2),
                                       static_cast<float>(s) / kCurveSubdivisions));
    }
    c.sampleLengths.clear();
    float total = 0;
    c.sampleLengths.push_back(0);
    // Samples (0,0,0), (3,0,0), (3,4,0) give the lengths 0, 3, 7.
    for (size_t i = 1; i < c.samples.size(); ++i) {
      total += Vector3::Distance(c.samples[i - 1], c.samples[i]);
      c.sampleLengths.push_back(total);
    }
    Vector3 last = c.samples.back();
    // Net travel of one loop, which Incremental adds for each loop already run.
    c.change[0] = last.x - first.x, c.change[1] = last.y - first.y, c.change[2] = last.z - first.z;
  }
}

void TweenManager::Apply(Core& c, const float* value) {
  const TweenTarget& t = c.target;
  // Checked at each write, since the owner may be destroyed while the tween runs.
  if (t.life && !t.life->alive) {
    c.alive = false;
    ++c.generation;
    return;
  }
  if (t.set)
    t.set(t.object, value);
  else if (t.customSet)
    t.customSet(value);
}

void TweenManager::Goto(Core& c, float elapsed, bool fireCallbacks) {
  if (c.kind == kTweener)
    GotoTweener(c, elapsed);
  else if (c.kind == kSequence)
    GotoSequence(c, elapsed, fireCallbacks);
}

// Computes the value from the total elapsed time alone, never from the previous value, so a
// sequence can send a member to any time, backwards too. It calls no callbacks; that is left to
// the callers.
void TweenManager::GotoTweener(Core& c, float elapsed) {
  if (!c.started) Capture(c);
  if (!c.alive) return;
  int loop;
  float p;
  int loops = c.inSequence ? std::max(c.loops, 1) : c.loops;
  if (c.duration <= 0) {
    loop = std::max(loops, 1) - 1;
    p = 1;
    c.completedLoops = std::max(loops, 1);
  } else if (loops >= 0 && elapsed >= c.duration * static_cast<float>(loops)) {
    loop = std::max(loops, 1) - 1;
    p = 1;
    c.completedLoops = loops;
  } else {
    // A time exactly on a loop boundary shows the end of the loop just finished.
    loop = std::max(static_cast<int>(std::ceil(elapsed / c.duration)) - 1, 0);
    // With duration 0.5, elapsed 1.2 gives loop 2 and p = 0.4; elapsed 1.0 gives loop 1 and p = 1,
    // with two loops completed.
    p = (elapsed - static_cast<float>(loop) * c.duration) / c.duration;
    c.completedLoops = p >= 1 ? loop + 1 : loop;
  }
  bool backward = c.loopType == LoopType::Yoyo && (loop % 2) == 1;
  // Progress is mirrored before easing, so a backward loop retraces the same curve. A Yoyo of two
  // loops therefore ends on the start value.
  float q = backward ? 1 - p : p;
  float e = c.mode == Mode::Punch ? q : EaseValue(c.ease, q);
  float increments = c.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0;
  float v[4] = {};
  const int dims = c.target.dims;
  if (c.mode == Mode::Lerp) {
    // Incremental with start 0, change 5, loop 2 and e = 0.5 gives 5 * 2.5 = 12.5.
    for (int i = 0; i < dims; ++i) v[i] = c.start[i] + c.change[i] * (increments + e);
  } else if (c.mode == Mode::Punch) {
    float s = PunchShape(e, c.vibrato, c.elasticity);
    for (int i = 0; i < dims; ++i) v[i] = c.start[i] + c.change[i] * s;
  } else {
    float total = c.sampleLengths.empty() ? 0 : c.sampleLengths.back();
    // Back curves leave [0, 1]; the clamp holds them at the ends of the path.
    float target = std::clamp(e, 0.0f, 1.0f) * total;
    Vector3 pos = c.samples.empty() ? Vector3() : c.samples.back();
    if (total > 0) {
      // Finds the first sample beyond the target distance and blends from the one before. For
      // lengths 0, 3, 7 and e = 0.5 the target is 3.5, so hi = 2, lo = 1 and f = 0.125. At the
      // full length the search returns end(), which the min turns into the last sample.
      auto it = std::upper_bound(c.sampleLengths.begin(), c.sampleLengths.end(), target);
      size_t hi = std::min(static_cast<size_t>(it - c.sampleLengths.begin()), c.samples.size() - 1);
      size_t lo = hi == 0 ? 0 : hi - 1;
      float span = c.sampleLengths[hi] - c.sampleLengths[lo];
      float f = span > 0 ? (target - c.sampleLengths[lo]) / span : 1;
      pos = Vector3::LerpUnclamped(c.samples[lo], c.samples[hi], f);
    }
    v[0] = pos.x + c.change[0] * increments;
    v[1] = pos.y + c.change[1] * increments;
    v[2] = pos.z + c.change[2] * increments;
  }
  Apply(c, v);
}

// Measures again because members may have been given other loops, or nested sequences more
// members, after being added. It starts from the current duration so that trailing intervals
// survive, and repeating it is harmless.
void TweenManager::FinishSequenceLayout(Core& c) {
  float d = c.duration;
  for (std::uint32_t s : c.children) {
    Core& ch = *cores_[s];
    if (ch.kind == kSequence) FinishSequenceLayout(ch);
    d = std::max(d, ch.at + FullDuration(ch));
  }
  c.duration = d;
}

// Splits the elapsed time into a loop and a position inside it, then plays members from the last
// position to the new one.
void TweenManager::GotoSequence(Core& c, float elapsed, bool fire) {
  if (!c.started) {
    c.started = true;
    FinishSequenceLayout(c);
    c.lastLoop = 0;
    c.lastLocal = 0;
  }
  const float d = c.duration;
  int loops = c.inSequence ? std::max(c.loops, 1) : c.loops;
  int loop;
  float local;
  if (d <= 0) {
    loop = std::max(loops, 1) - 1;
    local = d;
    c.completedLoops = std::max(loops, 1);
  } else if (loops >= 0 && elapsed >= d * static_cast<float>(loops)) {
    loop = std::max(loops, 1) - 1;
    local = d;
    c.completedLoops = loops;
  } else {
    loop = std::max(static_cast<int>(std::ceil(elapsed / d)) - 1, 0);
    local = elapsed - static_cast<float>(loop) * d;
    c.completedLoops = local >= d ? loop + 1 : loop;
  }
  auto backwardLoop = [&](int l) { return c.loopType == LoopType::Yoyo && (l % 2) == 1; };
  // In a Yoyo of length 2, elapsed 2.5 is 0.5 into loop 1 and maps to position 1.5.
  if (backwardLoop(loop)) local = d - local;

  // Plays members between two positions of the timeline, forward or backward.
  auto run = [&](float from, float to, bool fireNow) {
    const bool forward = to >= from;
    const size_t n = c.children.size();
    for (size_t idx = 0; idx < n; ++idx) {
      // Going backward, members are visited in reverse, so where several drive one value the
      // earliest writes last and its start value remains.
      Core& ch = *cores_[c.children[forward ? idx : n - 1 - idx]];
      if (!ch.alive) continue;
      if (ch.kind == kCallback) {
        bool reached = forward ? to >= ch.at : to <= ch.at;
        if (!ch.fired && reached && fireNow) {
          ch.fired = true;
          if (ch.callback) ch.callback();
        }
        continue;
      }
      float t = to - ch.at;
      // A member not yet reached is left alone, so it reads its start value only when its turn
      // comes and picks up what earlier members left.
      if (t < 0 && !ch.started) continue;
      float full = FullDuration(ch);
      float ct = std::clamp(t, 0.0f, full);
      // A member that has not moved writes nothing; otherwise a finished one would keep
      // overwriting later members that drive the same value.
      if (ch.started && ct == ch.elapsed) continue;
      ch.elapsed = ct;
      Goto(ch, ct, fireNow);
      if (!ch.alive) continue;
      if (fireNow && ch.onUpdate) ch.onUpdate();
      if (forward && ct >= full && !ch.completeFired) {
        ch.completeFired = true;
        if (fireNow && ch.onComplete) ch.onComplete();
      }
    }
  };
  auto resetMembers = [&] {
    for (std::uint32_t s : c.children) {
      Core& ch = *cores_[s];
      ch.fired = false;
      ch.completeFired = false;
    }
  };

  // On a loop change, the old loop is played to its end, then the members are rewound without
  // callbacks, then the new loop begins. With length 2, going from 1.8 to elapsed 2.1 runs 1.8 to
  // 2, 2 to 0 silently, then 0 to 0.1.
  if (loop != c.lastLoop) {
    float endOfPrevious = backwardLoop(c.lastLoop) ? 0 : d;
    run(c.lastLocal, endOfPrevious, fire);
    float startOfNew = backwardLoop(loop) ? d : 0;
    // Cleared flags let callback members fire again in the loop that starts.
    resetMembers();
    if (startOfNew != endOfPrevious) run(endOfPrevious, startOfNew, false);
    if (c.loopType == LoopType::Yoyo) {
      // Going back over the members re-fires nothing that was reached at the turn.
      for (std::uint32_t s : c.children) cores_[s]->completeFired = true;
    }
    c.lastLocal = startOfNew;
    c.lastLoop = loop;
  }
  run(c.lastLocal, local, fire);
  c.lastLocal = local;
}

void TweenManager::CompleteNow(Core& c) {
  if (!c.alive) return;
  // Must come before FullDuration, which is infinite for endless loops. Stopped at 2.4 with
  // duration 1, two loops are complete, so loops becomes 3 and the tween jumps to 3.
  if (c.loops < 0) c.loops = c.completedLoops + 1;
  c.delayLeft = 0;
  c.elapsed = FullDuration(c);
  Goto(c, c.elapsed, true);
  if (!c.alive) return;
  // Ended first, so a Complete() from inside the callback finds nothing and cannot recurse.
  c.alive = false;
  ++c.generation;
  if (c.onComplete) c.onComplete();
}

void TweenManager::AddChild(Core& seq, Core& child, float at) {
  // Set before FullDuration is called below, so that an endless child counts as one loop.
  child.inSequence = true;
  // The child's delay becomes part of its position: appended at 1.0 with a delay of 0.2 and a
  // duration of 0.5, it sits at 1.2 and the sequence lasts 1.7.
  child.at = at + child.delayLeft;
  child.delayLeft = 0;
  seq.children.push_back(child.slot);
  seq.lastAppendStart = child.at;
  seq.duration = std::max(seq.duration, child.at + FullDuration(child));
}

// ---- Tween handle ----

namespace {
class TweenWaitRoutine final : public KeepWaitingRoutine {
 public:
  explicit TweenWaitRoutine(Tween t) : tween_(t) {}
  bool KeepWaiting() const override { return tween_.IsActive(); }
  std::string_view TypeName() const override { return "WaitForCompletion"; }

 private:
  Tween tween_;
};

class TweenWaitInstruction final : public YieldInstruction {
 public:
  explicit TweenWaitInstruction(Tween t) : tween_(t) {}
  bool KeepWaiting() const override { return tween_.IsActive(); }

 private:
  Tween tween_;
};
}  // namespace

// Looks the core up afresh in each method, giving null for a default handle or an ended tween; the
// methods then do nothing or return a neutral value.
#define TWEEN_CORE(c) TweenManager::Core* c = manager_ ? manager_->Resolve(slot_, generation_) : nullptr

bool Tween::IsActive() const {
  TWEEN_CORE(c);
  return c != nullptr;
}

bool Tween::IsPlaying() const {
  TWEEN_CORE(c);
  return c && !c->paused;
}

void Tween::Kill(bool complete) const {
  TWEEN_CORE(c);
  if (!c) return;
  if (complete) {
    manager_->CompleteNow(*c);
    return;
  }
  // Only marked here; the slot is not reused before an Update releases it, so this may be called
  // from the tween's own callbacks.
  c->alive = false;
  ++c->generation;
}

void Tween::Complete() const { Kill(true); }

void Tween::Pause() const {
  TWEEN_CORE(c);
  if (c) c->paused = true;
}

void Tween::Play() const {
  TWEEN_CORE(c);
  if (c) c->paused = false;
}

const Tween& Tween::SetEase(Ease ease) const {
  TWEEN_CORE(c);
  if (c && c->mode != Mode::Punch) c->ease = ease;
  return *this;
}

const Tween& Tween::SetLoops(int loops, LoopType type) const {
  TWEEN_CORE(c);
  if (c) {
    // Zero becomes one run and any negative count becomes -1.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
  }
  return *this;
}

const Tween& Tween::SetRelative(bool relative) const {
  TWEEN_CORE(c);
  // Capture has already used the flag once the tween has started, so later changes are ignored.
  if (c && !c->started) c->relative = relative;
  return *this;
}

const Tween& Tween::SetUpdate(bool unscaledTime) const {
  TWEEN_CORE(c);
  if (c) c->unscaled = unscaledTime;
  return *this;
}

const Tween& Tween::SetDelay(float seconds) const {
  TWEEN_CORE(c);
  // Inside a sequence the delay is already part of the position, so it has to be set before the
  // tween is added.
  if (c && !c->inSequence) c->delayLeft = std::max(seconds, 0.0f);
  return *this;
}

const Tween& Tween::OnUpdate(std::function<void()> callback) const {
  TWEEN_CORE(c);
  if (c) c->onUpdate = std::move(callback);
  return *this;
}

const Tween& Tween::OnComplete(std::function<void()> callback) const {
  TWEEN_CORE(c);
  if (c) c->onComplete = std::move(callback);
  return *this;
}

float Tween::Duration(bool includeLoops) const {
  TWEEN_CORE(c);
  if (!c) return 0;
  // Before the first step the stored length may lag behind changes made to members.
  if (c->kind == kSequence && !c->started) manager_->FinishSequenceLayout(*c);
  return includeLoops ? manager_->FullDuration(*c) : c->duration;
}

float Tween::Elapsed() const {
  TWEEN_CORE(c);
  return c ? c->elapsed : 0;
}

int Tween::CompletedLoops() const {
  TWEEN_CORE(c);
  return c ? c->completedLoops : 0;
}

Routine Tween::WaitForCompletion() const { return Routine(std::make_shared<TweenWaitRoutine>(*this)); }

std::shared_ptr<YieldInstruction> Tween::WaitForCompletionInstruction() const {
  return std::make_shared<TweenWaitInstruction>(*this);
}

// ---- Sequence ----

const Sequence& Sequence::Append(const Tween& tween) const {
  TWEEN_CORE(c);
  // Slots are numbered per manager, so a tween from another manager cannot be looked up here and
  // is ignored.
  TweenManager::Core* child = tween.manager_ == manager_ && manager_ ? manager_->Resolve(tween.slot_, tween.generation_) : nullptr;
  // A tween that already has a sequence is refused: with two owners it would be released twice.
  if (!c || !child || child == c || child->inSequence) return *this;
  manager_->AddChild(*c, *child, c->duration);
  return *this;
}

const Sequence& Sequence::Join(const Tween& tween) const {
  TWEEN_CORE(c);
  TweenManager::Core* child = tween.manager_ == manager_ && manager_ ? manager_->Resolve(tween.slot_, tween.generation_) : nullptr;
  if (!c || !child || child == c || child->inSequence) return *this;
  // AddChild moves lastAppendStart to the child's delayed position; restoring it lets several
  // joined tweens share one start.
  float at = c->lastAppendStart;
  manager_->AddChild(*c, *child, at);
  c->lastAppendStart = at;
  return *this;
}

const Sequence& Sequence::Insert(float atPosition, const Tween& tween) const {
  TWEEN_CORE(c);
  TweenManager::Core* child = tween.manager_ == manager_ && manager_ ? manager_->Resolve(tween.slot_, tween.generation_) : nullptr;
  if (!c || !child || child == c || child->inSequence) return *this;
  manager_->AddChild(*c, *child, std::max(atPosition, 0.0f));
  return *this;
}

const Sequence& Sequence::AppendInterval(float seconds) const {
  TWEEN_CORE(c);
  // An interval is just extra length, so the next Append starts later.
  if (c) c->duration += std::max(seconds, 0.0f);
  return *this;
}

const Sequence& Sequence::PrependInterval(float seconds) const {
  TWEEN_CORE(c);
  if (!c) return *this;
  seconds = std::max(seconds, 0.0f);
  // Moves all members by the same amount to keep their spacing.
  for (std::uint32_t s : c->children) manager_->cores_[s]->at += seconds;
  c->duration += seconds;
  c->lastAppendStart += seconds;
  return *this;
}

const Sequence& Sequence::AppendCallback(std::function<void()> callback) const {
  TWEEN_CORE(c);
  if (!c) return *this;
  return InsertCallback(c->duration, std::move(callback));
}

const Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) const {
  TWEEN_CORE(c);
  if (!c) return *this;
  // Allocate may grow the pool, but c still points to the same core afterwards.
  TweenManager::Core& cb = manager_->Allocate(kCallback);
  cb.callback = std::move(callback);
  manager_->AddChild(*c, cb, std::max(atPosition, 0.0f));
  return *this;
}

#undef TWEEN_CORE

}  // namespace engine
