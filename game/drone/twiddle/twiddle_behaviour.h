#pragma once
// A twiddle individual: a drone that flies its own copy of a route template with the gains record it
// was given, for the lifetime current when it became active, and reports its score once, as it dies:
// killed as soon as it strays more than maxDistance from its route point or sinks below 1 m (the
// manager counts a fiftieth of its score then), else naturally once its age passes its lifetime.
#include <span>

#include "engine/core/component.h"
#include "game/drone/lab/optimization.h"

namespace drone {

class twiddleBehaviour : public engine::ComponentBase<twiddleBehaviour, OptimizationBehaviour> {
 public:
  twiddleBehaviour() = default;
  // A copy keeps the settings; its life starts afresh.
  twiddleBehaviour(const twiddleBehaviour& o) : ComponentBase(o), hidebody(o.hidebody) {}

  void OnEnable() override;
  void Update() override;

  // normalizeFitness(15 distanceMade - 0.25 accumulatedDistanceFromRoutePosition).
  float fitness() override;
  // The gains hand-over; the flight controller then uses the record's cascade constants too.
  void setKeys(std::span<const float> ks, engine::GameObject& waypointC) override;
  // Not used by this tuner.
  std::span<const float> getKeys() const override;
  void setInitialKs(engine::GameObject& waypoint) override;

  static float normalizeFitness(float f) { return (f + 5000) / 10000; }
  bool hasReported() const { return reported_; }

  bool hidebody = true;

 private:
  void die(bool naturalDeath);
  bool started_ = false;
  bool reported_ = false;
};

}  // namespace drone
