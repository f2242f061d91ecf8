/*
 * Samples keyframed bone curves at a given time and builds animator controllers from JSON. The
 * loader checks the data as it goes and throws on the first problem it finds, so a caller never
 * receives a half-built controller. It also sorts each curve's keys by time, which the two
 * samplers rely on because they search the keys by bisection. Curves built in code must therefore
 * be sorted before they are sampled.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace engine {

Quaternion AnimationClip::SampleRotation(const BoneCurve& c, float time) {
  const auto& k = c.rotations;
  if (k.empty()) return Quaternion::identity();
  if (time <= k.front().time) return k.front().rotation;
  if (time >= k.back().time) return k.back().rotation;
  // Finds the first key strictly later than time. The two returns above rule out both ends of the
  // list, so next is a real key and has one before it. If two keys share a time, the later one in
  // the list becomes prev from that moment on.
  auto next = std::upper_bound(k.begin(), k.end(), time, [](float t, const RotationKey& key) { return t < key.time; });
  auto prev = next - 1;
  float span = next->time - prev->time;
  float t = span > 0 ? (time - prev->time) / span : 0;
  // Smooth in and out of each key so that poses settle instead of snapping.
  t = t * t * (3 - 2 * t);
  // With keys at 1 s and 3 s and time 1.5, the linear fraction is 0.25 and the eased one 0.25 *
  // 0.25 * 2.5 = 0.156, so the bone is still close to the earlier key.
  return Quaternion::Slerp(prev->rotation, next->rotation, t);
}

// Returns false and leaves out untouched when the curve has no position keys, so the caller can
// keep the bone's own position.
bool AnimationClip::SamplePosition(const BoneCurve& c, float time, Vector3& out) {
  const auto& k = c.positions;
  if (k.empty()) return false;
  if (time <= k.front().time) {
    out = k.front().position;
    return true;
  }
  if (time >= k.back().time) {
    out = k.back().position;
    return true;
  }
  auto next = std::upper_bound(k.begin(), k.end(), time, [](float t, const PositionKey& key) { return t < key.time; });
  auto prev = next - 1;
  float span = next->time - prev->time;
  float t = span > 0 ? (time - prev->time) / span : 0;
  t = t * t * (3 - 2 * t);
  out = Vector3::LerpUnclamped(prev->position, next->position, t);
  return true;
}

// The pointer refers into the states list and is invalid once that list is changed. If names
// repeat, the first state wins.
const AnimatorState* AnimatorController::Find(const std::string& state) const {
  for (const auto& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

namespace {

using json = nlohmann::json;

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what) {
  throw std::runtime_error(file.string() + ": " + what);
}

Vector3 Vec(const json& v, const std::filesystem::path& file, const std::string& where) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    Fail(file, where + ": expected [x, y, z]");
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

}  // namespace

std::shared_ptr<AnimatorController> LoadAnimatorController(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  json root;
  try {
    root = json::parse(ss.str());
  } catch (const json::parse_error& e) {
    Fail(file, std::string("not valid JSON: ") + e.what());
  }
  if (!root.is_object() || !root.contains("states") || !root["states"].is_array())
    Fail(file, "expected an object with a \"states\" list");
  auto controller = std::make_shared<AnimatorController>();
  controller->name = root.value("name", file.stem().string());
  for (size_t i = 0; i < root["states"].size(); ++i) {
    const json& st = root["states"][i];
    std::string where = "states[" + std::to_string(i) + "]";
    if (!st.is_object() || !st.contains("name") || !st["name"].is_string()) Fail(file, where + ": missing \"name\"");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = st["name"].get<std::string>();
    clip->length = st.value("length", 1.0f);
    clip->loop = st.value("loop", true);
    // Animator divides by the length and takes the time modulo it, so zero must not get through.
    if (clip->length <= 0) Fail(file, where + ".length: must be greater than 0");
    if (st.contains("bones")) {
      if (!st["bones"].is_object()) Fail(file, where + ".bones: expected an object of bone names");
      for (auto it = st["bones"].begin(); it != st["bones"].end(); ++it) {
        BoneCurve curve;
        curve.bone = it.key();
        const std::string bw = where + ".bones." + it.key();
        if (!it->is_array()) Fail(file, bw + ": expected a list of keys");
        for (const json& key : *it) {
          if (!key.is_object() || !key.contains("t") || !key["t"].is_number()) Fail(file, bw + ": every key needs \"t\"");
          float t = key["t"].get<float>();
          // A key may carry a rotation, a position or both; the two lists can therefore differ in
          // length and timing.
          if (key.contains("euler")) curve.rotations.push_back({t, Quaternion::Euler(Vec(key["euler"], file, bw))});
          if (key.contains("position")) curve.positions.push_back({t, Vec(key["position"], file, bw)});
        }
        // The sort is stable so that keys with equal times keep their order from the file, which
        // decides the pose on either side of a jump.
        auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
        std::stable_sort(curve.rotations.begin(), curve.rotations.end(), byTime);
        std::stable_sort(curve.positions.begin(), curve.positions.end(), byTime);
        clip->curves.push_back(std::move(curve));
      }
    }
    controller->states.push_back({clip->name, clip, st.value("speed", 1.0f)});
  }
  if (controller->states.empty()) Fail(file, "states: the controller has no state");
  // Without a "default" entry the first state is used, so the list must be known to be non-empty
  // before this line.
  controller->defaultState = root.value("default", controller->states.front().name);
  if (!controller->Find(controller->defaultState)) Fail(file, "default: no state named " + controller->defaultState);
  return controller;
}

}  // namespace engine
