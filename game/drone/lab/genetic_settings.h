#pragma once
// The genetic tuner's settings. The constants are fixed; the lifetime of the coming generation and
// its ceiling change during a run and belong to the run's manager, so that runs side by side (on
// several threads, in tests) never share them.
namespace drone {

struct GeneticSettings {
  static constexpr float mutationProbability = 0.03f;
  static constexpr int maxPopulation = 30;
  static constexpr int numberOfBest = 20;
  static constexpr int reinjectedIndividual = 5;
  static constexpr float modOfSavedIndividualForEachGeneration = 1.0f;
  static constexpr float minFitness = -5000;
  static constexpr float maxFitness = 5000;
  static constexpr int maxNumberOfSons = 30;
  // The birth list counts as full above this many genomes.
  static constexpr int birthListTarget = 32;

  float timelimit = 20;  // lifetime in seconds of the coming generation
  float maxTime = 240;   // ceiling of timelimit

  // True when the individual's life is recorded (id a multiple of the saving modulus).
  static bool hasToBeSaved(int id);
  // (f + 5000) / 10000, not clamped.
  static float normalizeFitness(float f);
};

}  // namespace drone
