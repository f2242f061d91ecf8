#pragma once
// A genetic individual: a drone that flies its own genome (a gains record) along its own copy of a
// route until it strays (killed, no report), outlives its lifetime or is told by its manager to
// report. A report hands the manager its genome and fitness; a full life also adds the row
// (age, fitness) to the manager's life record.
#include <span>
#include <vector>

#include "engine/core/random.h"
#include "game/drone/lab/optimization.h"

namespace drone {

class geneticBehaviour;

// What a genetic individual needs of its manager.
class geneticFather : public OptimizationManager {
 public:
  void setExperimentResult(float, bool) override {}
  // The lifetime an individual becoming active now gets.
  virtual float currentTimelimit() const = 0;
  // A report; the manager keeps what it needs, the individual leaves the scene right after.
  virtual void storeDataAboutIndividualLife(geneticBehaviour* ge) = 0;
  // Appends a row to the life record.
  virtual void addDataToDs(std::span<const float> data) = 0;
  // Called at the end of each frame the individual lived (after its kill and report tests).
  virtual void lived(geneticBehaviour&) {}
};

class geneticBehaviour : public engine::ComponentBase<geneticBehaviour, OptimizationBehaviour> {
 public:
  geneticBehaviour() = default;
  // A copy keeps the settings and the genome; its life starts afresh.
  geneticBehaviour(const geneticBehaviour& o);

  void OnEnable() override;
  void Update() override;

  float fitness() override;
  std::span<const float> getKeys() const override { return myVals; }
  // A newborn's genome from the birth list; mutates with probability 0.03.
  void setKeys(std::span<const float> ks, engine::GameObject& waypoint) override;
  // Random genes in [-1, 1], or with fixedValues the template genome jittered by
  // +-|2 v valsAlphas|.
  void setInitialKs(engine::GameObject& waypoint) override;
  // Genes from a file: vals[i] + a draw in [-changes[i], changes[i]].
  void setInitialKs(engine::GameObject& waypoint, std::span<const float> vals, std::span<const float> changes);
  // A child genome with otherKs, this individual being the first parent.
  std::vector<float> cross(std::span<const float> otherKs);
  void mutate();
  // fullFitness: append the life record row when the id is to be saved. Leaves the scene.
  void die(bool fullFitness);
  geneticFather* geneticParent() const;

  bool hidebody = false;
  bool fixedValues = false;
  std::vector<float> myVals;
  std::vector<float> valsAlphas;
  bool fatherSayIHaveToSendMyData = false;
  float numberOfSonsCreated = 0;
  bool reported = false;  // has reported in this life

 private:
  engine::Random& random();
  bool started_ = false;
};

}  // namespace drone
