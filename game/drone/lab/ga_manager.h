#pragma once
// The genetic tuner's manager: it places a population of 30 individuals in rows of five, waits
// until their lives end, sorts those that reported by fitness, reinjects the best five into the
// birth list, breeds the rest by crossover, and places the next generation from the birth list
// (last in, first out), 20 a frame. Every five generations the lifetime grows, up to 240 s.
//
// The generation machine performs at most one step a frame (`frame()`), in this order:
//   -1 wait for the individuals (with 1 to 3 left, tell them to report), 0 sort the reports,
//    1 select the best set, 2 reinject and save the elites, 3 breed, 4 reset the placement and
//    raise the lifetime, 5 place the newborns (over several frames), then -1 again.
//   -2 stays put: building the first generation failed.
//
// A generation in which nobody reported has nothing to breed from: the manager logs it, skips to
// step 4 and fills the next generation with what the birth list still holds and then random genes.
//
// Where individuals live is up to a `populationHost`: beside the manager in its own scene, or each
// in a world of its own. The manager's random draws (crossover, parent choice, the individuals'
// generator seeds) come from its own generator; with a seed, every reseed takes the next draw of a
// stream seeded once, so that a run repeats exactly.
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/math/vector3.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/genetic_behaviour.h"
#include "game/drone/lab/genetic_settings.h"

namespace drone {

class GAmanager;

// Where the manager's individuals live.
class populationHost {
 public:
  virtual ~populationHost() = default;
  // A copy of the template drone at `position`, not rotated, active, whose (disabled) genetic
  // behaviour has `father` as its father. `seed` seeds the individual's own generator where it has
  // one. The behaviour is enabled by the manager.
  virtual geneticBehaviour* place(engine::Vector3 position, geneticFather& father, std::uint32_t seed) = 0;
  // The route template, in the individual's world, that its genes are handed with.
  virtual engine::GameObject& routeTemplateFor(geneticBehaviour& individual) = 0;
  // Individuals of the manager still in the scene.
  virtual int aliveCount() = 0;
  // Sets fatherSayIHaveToSendMyData on each individual still in the scene.
  virtual void tellAliveToReport() = 0;
};

// What the manager keeps of a reported individual until the next generation is bred.
struct geneticRecord {
  std::vector<float> genome;
  float fitness = 0;
  int id = 0;
  float numberOfSonsCreated = 0;
};

// What an individual reports of its life: its genes, fitness, serial number and children.
geneticRecord RecordOfLife(geneticBehaviour& ge);

// Fitness figures of one generation's reports.
struct generationFigures {
  int generation = 0;
  int reports = 0;
  float best = 0, median = 0, worst = 0;  // meaningless without reports
  std::vector<float> bestGenome;
};

class GAmanager : public engine::ComponentBase<GAmanager, geneticFather> {
 public:
  GAmanager() = default;
  GAmanager(const GAmanager&);

  void Start() override;
  void Update() override { frame(); }

  // The start-up: the first generation, the life record, the statistics columns.
  void startUp();
  // One frame of the manager: writes the life record when `save` is raised, then one step.
  void frame();

  // geneticFather
  float currentTimelimit() const override { return settings.timelimit; }
  void storeDataAboutIndividualLife(geneticBehaviour* ge) override;
  void addDataToDs(std::span<const float> data) override;
  // A report as the manager keeps it (for individuals that report from another world).
  void storeRecord(const geneticRecord& record);

  // Pushes a copy of ks onto the front of the birth list.
  void storeSons(std::span<const float> ks);
  // Places up to howMany newborns; true once the population is complete or the birth list empty.
  bool generatePopulationFromStoredGenes(int howMany);
  // A child of p1 (first parent) and p2's genome, counted on p1.
  std::vector<float> cross(geneticRecord& p1, std::span<const float> otherKs);
  // The lifetime schedule's step, done every generationsEachLevel generations.
  void raiseLifetime();
  // Writes the statistics file of one elite (with autoSave).
  void SaveStats(std::span<const float> keys, float fitness);
  std::string statsFileName(float fitness) const;

  // Seeds the manager's stream once: every reseed then takes its next draw.
  void seedWith(std::uint32_t seed);
  engine::Random& random() { return random_; }

  // Scene content.
  std::vector<float> valsAlphas;  // the template drone's per-gene alphas (the genome length)
  populationHost* host = nullptr;
  std::shared_ptr<populationHost> hostOwner;  // when the manager owns its host
  ResultsFolder results{"."};

  GeneticSettings settings;
  int placedTotal = 0;  // individuals placed since start-up
  float distanceBetweenClones = 5;
  int rowLength = 5;
  engine::Vector3 storeInitialPos{};
  engine::Vector3 nextPosition{0, 4, 0};
  std::list<std::vector<float>> ksList;
  bool hasReachedMaximum = false;
  std::unique_ptr<dataSaver> ds;
  bool save = false;
  int indxSaving = 0;
  std::string PathFileToRead;
  std::string folder;
  std::string exactPathToRead;  // instead of folder/PathFileToRead in the results folder
  bool readFile = false;
  bool autoSave = false;
  bool saveAfterEachGeneration = false;  // raise `save` once a generation's reports are sorted
  std::vector<std::string> attributes;
  int nOfSonsAlive = 0;
  float timeStepLevel = 0;
  int actualLevel = 1;
  int generationsEachLevel = 5;
  int actGeneration = 0;
  int step = -1;
  std::vector<geneticRecord> sons;  // filled in report order, the first fillIndx valid
  std::vector<float> fitnesses;
  int fillIndx = 0;
  std::vector<geneticRecord> survivedSons;
  std::vector<geneticRecord> bestIndividual;

  // The run's figures, one entry per generation that reached step 1 (or was found empty).
  std::vector<generationFigures> history;
  std::optional<geneticRecord> bestEver;

 private:
  void reseed();
  void initializeRndPopulation();
  geneticBehaviour* placeIndividual(engine::Vector3 at);
  void advanceGrid(int placedIndex);
  void resizeReports(int count);
  void noteGeneration();
  void runStep();

  engine::Random random_;
  std::optional<std::mt19937> seedStream_;
  bool fillWithRandomGenes_ = false;
  bool warnedReports_ = false;
};

}  // namespace drone
