// The cost of stepping through our physics layer against the same world stepped on Bullet
// directly, in two scenes (see scene_plan.h): a fight that keeps everything moving, and the same
// bodies at rest. Each round builds both sides afresh and steps them in alternating slices of 50
// steps, so that the machine's ups and downs fall on both alike; the medians over the rounds are
// compared. Both sides receive the same inputs and must end in the same state: the benchmark
// checks that every centre of mass agrees bit for bit (and exits with 1 when not), and reports
// whether the awake scene stayed awake. It also counts Bullet's allocations over a steady stretch
// of the awake scene, in the steps (the layer's world against a stock one) and in building the
// bodies of new shots.
//
// `bench_physics --trace` steps both sides once and names the first step and body where they part.
//
// Prints, last: "layer_bullet_allocs_per_step", "layer_awake_step", "direct_awake_step",
// "layer_resting_step", "direct_resting_step" (microseconds), then "ratio_awake" and
// "ratio_resting".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "bench/physics/direct_side.h"
#include "bench/physics/layer_side.h"
#include "engine/physics/bullet_memory.h"

namespace {

using namespace physbench;

constexpr int kRounds = 7;
constexpr int kSlice = 50;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double TimeSlice(Side& side, int first) {
  const auto start = std::chrono::steady_clock::now();
  for (int s = first; s < first + kSlice; ++s) side.Step(s);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the awake check saw at the slice boundaries of one run.
struct Liveliness {
  int fewestAwake = 1 << 30;
  int bodiesAtFewest = 0;
  int fewestMoved = 1 << 30;  // bodies that moved more than 3 mm over a slice
  double meanMovement = 0;    // metres per body per slice
  int fewestStanding = kRagdolls;  // ragdolls whose head is above 1.2 m
  int slices = 0;
};

void Observe(const std::vector<float>& before, const std::vector<float>& after, int awake, Liveliness& l) {
  // Blocks and bones only: bullets come and go at the end of the list.
  const size_t bodies = static_cast<size_t>(kBlocks + kRagdolls * engine::kRagdollBones);
  int moved = 0;
  double total = 0;
  for (size_t i = 0; i < bodies; ++i) {
    const float dx = after[3 * i] - before[3 * i], dy = after[3 * i + 1] - before[3 * i + 1], dz = after[3 * i + 2] - before[3 * i + 2];
    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
    total += d;
    moved += d > 0.003 ? 1 : 0;
  }
  if (awake < l.fewestAwake) {
    l.fewestAwake = awake;
    l.bodiesAtFewest = static_cast<int>(after.size() / 3);
  }
  l.fewestMoved = std::min(l.fewestMoved, moved);
  int standing = 0;
  for (int r = 0; r < kRagdolls; ++r) standing += after[3 * static_cast<size_t>(kBlocks + r * engine::kRagdollBones + 2) + 1] > 1.2f ? 1 : 0;
  l.fewestStanding = std::min(l.fewestStanding, standing);
  l.meanMovement += bodies ? total / static_cast<double>(bodies) : 0;
  ++l.slices;
}

struct SceneResult {
  double layerStep = 0, directStep = 0;  // seconds, medians over the rounds
  bool same = true;
  size_t bodies = 0;
  float largestDifference = 0;
  Liveliness live;
};

SceneResult RunScene(SceneKind kind, int settle, int steps) {
  SceneResult result;
  std::vector<double> layerTimes, directTimes;
  std::vector<float> a, b, before;
  for (int round = 0; round < kRounds; ++round) {
    LayerSide layer(kind);
    DirectSide direct(kind, layer.StartPoses());
    for (int s = 0; s < settle; ++s) {
      layer.Step(s);
      direct.Step(s);
    }
    double ta = 0, tb = 0;
    for (int done = 0; done < steps; done += kSlice) {
      const int first = settle + done;
      if (round == 0) layer.CentresOfMass(before);
      if ((done / kSlice) % 2 == 0) {
        ta += TimeSlice(layer, first);
        tb += TimeSlice(direct, first);
      } else {
        tb += TimeSlice(direct, first);
        ta += TimeSlice(layer, first);
      }
      if (round == 0) {
        layer.CentresOfMass(a);
        Observe(before, a, layer.AwakeBodies(), result.live);
      }
    }
    layerTimes.push_back(ta / steps);
    directTimes.push_back(tb / steps);
    layer.CentresOfMass(a);
    direct.CentresOfMass(b);
    result.bodies = a.size() / 3;
    if (a.size() != b.size()) {
      result.same = false;
    } else {
      for (size_t i = 0; i < a.size(); ++i) result.largestDifference = std::max(result.largestDifference, std::fabs(a[i] - b[i]));
      if (std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) != 0) result.same = false;
    }
    std::printf("%s round %d: layer %.1f us, direct %.1f us\n", kind == SceneKind::Awake ? "awake" : "resting", round + 1,
                layerTimes.back() * 1e6, directTimes.back() * 1e6);
  }
  result.layerStep = Median(layerTimes);
  result.directStep = Median(directTimes);
  return result;
}

// Bullet's allocations in the awake scene's steady stretch, counted at what Bullet asks its allocator for,
// apart for the inputs (new shots build their bodies) and for the steps themselves.
long gBulletAllocations = 0;
void CountRequest(size_t) { ++gBulletAllocations; }

struct SteadyAllocations {
  double inSteps = 0, inInputs = 0;  // per step
};

SteadyAllocations CountSteadyAllocations(Side& side, int warm, int steps) {
  for (int s = 0; s < warm; ++s) side.Step(s);
  engine::bullet_memory::SetObserver(CountRequest);
  long inputs = 0, advancing = 0;
  for (int s = warm; s < warm + steps; ++s) {
    gBulletAllocations = 0;
    side.Inputs(s);
    inputs += gBulletAllocations;
    gBulletAllocations = 0;
    side.Advance();
    advancing += gBulletAllocations;
  }
  engine::bullet_memory::SetObserver(nullptr);
  return {static_cast<double>(advancing) / steps, static_cast<double>(inputs) / steps};
}

void Report(const char* name, const SceneResult& r) {
  std::printf("%s scene: end state %s over %zu bodies (largest difference %.3g m)\n", name,
              r.same ? "bit-equal on both sides" : "DIFFERS between the sides", r.bodies,
              static_cast<double>(r.largestDifference));
  const Liveliness& l = r.live;
  std::printf("%s scene: at %d slice ends, fewest awake bodies %d of %d, fewest that moved over 3 mm in a slice %d, "
              "mean movement %.3f m per body per slice, fewest ragdolls standing %d of %d\n",
              name, l.slices, l.fewestAwake, l.bodiesAtFewest, l.fewestMoved, l.slices ? l.meanMovement / l.slices : 0.0,
              l.fewestStanding, kRagdolls);
}

}  // namespace

// The first step after which the two sides disagree, and on which body (for finding what differs).
void Trace(SceneKind kind, int steps) {
  LayerSide layer(kind);
  DirectSide direct(kind, layer.StartPoses());
  std::vector<float> a, b;
  for (int s = -1; s < steps; ++s) {
    if (s >= 0) {
      layer.Step(s);
      direct.Step(s);
    }
    layer.CentresOfMass(a);
    direct.CentresOfMass(b);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) {
        std::printf("first difference after step %d: body %zu axis %zu, layer %.9g, direct %.9g\n", s, i / 3, i % 3,
                    static_cast<double>(a[i]), static_cast<double>(b[i]));
        return;
      }
    if (a.size() != b.size()) {
      std::printf("after step %d: %zu bodies on the layer, %zu direct\n", s, a.size() / 3, b.size() / 3);
      return;
    }
  }
  std::printf("no difference in %d steps\n", steps);
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--trace") == 0) {
    Trace(SceneKind::Resting, 1500);
    Trace(SceneKind::Awake, 1000);
    return 0;
  }
  constexpr int kSteps = 1000;
  const SceneResult awake = RunScene(SceneKind::Awake, 0, kSteps);
  // The resting scene is timed once everything has settled.
  const SceneResult resting = RunScene(SceneKind::Resting, 500, kSteps);
  Report("awake", awake);
  Report("resting", resting);
  {
    constexpr int kWarm = 300, kCounted = 700;
    LayerSide layer(SceneKind::Awake);
    DirectSide direct(SceneKind::Awake, layer.StartPoses());
    const SteadyAllocations a = CountSteadyAllocations(layer, kWarm, kCounted);
    const SteadyAllocations b = CountSteadyAllocations(direct, kWarm, kCounted);
    std::printf("Bullet allocations per step of the awake scene, steps %d-%d: in the step %.2f through the layer, %.2f "
                "on a stock Bullet world; building the bodies of new shots %.2f and %.2f\n",
                kWarm, kWarm + kCounted - 1, a.inSteps, b.inSteps, a.inInputs, b.inInputs);
    std::printf("layer_bullet_allocs_per_step: %.2f\n", a.inSteps);
  }
  const bool ok = awake.same && resting.same;
  std::printf("layer_awake_step: %.1f us\n", awake.layerStep * 1e6);
  std::printf("direct_awake_step: %.1f us\n", awake.directStep * 1e6);
  std::printf("layer_resting_step: %.1f us\n", resting.layerStep * 1e6);
  std::printf("direct_resting_step: %.1f us\n", resting.directStep * 1e6);
  std::printf("ratio_awake: %.3f\n", awake.layerStep / awake.directStep);
  std::printf("ratio_resting: %.3f\n", resting.layerStep / resting.directStep);
  return ok ? 0 : 1;
}
