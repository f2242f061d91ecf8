/*
 * Evolves a population of genomes over generations, one step of a state machine per frame. startUp
 * places the first individuals; their reports arrive through storeRecord in sons, which runStep
 * copies to survivedSons, sorts, and turns into a birth list of elites and crossover children in
 * ksList. generatePopulationFromStoredGenes then takes genomes off that list to place the next
 * generation. Reports are limited to the slots made by resizeReports, so that has to run after
 * placement, when nOfSonsAlive is known.
 */
#include "game/drone/lab/ga_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/drone/lab/blx.h"

namespace drone {

using engine::Log;
using engine::Vector3;

// Copies settings only: the host, the seed stream and the progress of a run start at their
// defaults, so a copy cannot place anyone until it is given a host.
GAmanager::GAmanager(const GAmanager& o)
    : ComponentBase(o),
      valsAlphas(o.valsAlphas),
      results(o.results),
      settings(o.settings),
      distanceBetweenClones(o.distanceBetweenClones),
      nextPosition(o.nextPosition),
      PathFileToRead(o.PathFileToRead),
      folder(o.folder),
      exactPathToRead(o.exactPathToRead),
      readFile(o.readFile),
      autoSave(o.autoSave),
      generationsEachLevel(o.generationsEachLevel) {}

void GAmanager::Start() { startUp(); }

void GAmanager::seedWith(std::uint32_t seed) { seedStream_.emplace(seed); }

// With a seed stream the draws repeat from run to run, provided seedWith was called before
// startUp, which reseeds first. Without one, the low 32 bits of the clock are used.
void GAmanager::reseed() {
  if (seedStream_) {
    random_.Seed(static_cast<std::uint32_t>((*seedStream_)()));
  } else {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    random_.Seed(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) & 0xffffffffu));
  }
}

// Takes the index of the individual whose spot was just used. With rows of five and a spacing of
// 5, indices 0 to 3 each move x by 5, and index 4 returns x to the start and moves z by -5.
void GAmanager::advanceGrid(int i) {
  if ((i + 1) % rowLength != 0) {
    nextPosition.x += distanceBetweenClones;
  } else {
    nextPosition.x = storeInitialPos.x;
    nextPosition.z -= distanceBetweenClones;
  }
}

geneticBehaviour* GAmanager::placeIndividual(Vector3 at) {
  if (!host) return nullptr;
  const auto seed = static_cast<std::uint32_t>(random_.generator()());
  geneticBehaviour* ge = host->place(at, *this, seed);
  if (!ge) return nullptr;
  ++placedTotal;
  return ge;
}

void GAmanager::initializeRndPopulation() {
  nOfSonsAlive = 0;
  rowLength = 5;
  std::optional<TwoRows> fromFile;
  if (readFile) {
    const std::string name = exactPathToRead.empty() ? folder + "/" + PathFileToRead : exactPathToRead;
    std::string problem;
    fromFile = exactPathToRead.empty() ? dataReader::readFile(results, name, &problem)
                                       : dataReader::readPath(exactPathToRead, &problem);
    if (!fromFile) {
      Log::Warning("Check the filename");
      Log::Warning("[GAmanager] " + problem);
      readFile = false;
      return;
    }
    if ((*fromFile)[0].size() < valsAlphas.size())
      Log::Warning("[GAmanager] {} gives {} genes of {}; the others start at 0", name, (*fromFile)[0].size(),
                   valsAlphas.size());
  }
  for (int i = 0; i < GeneticSettings::maxPopulation; ++i) {
    const Vector3 at = nextPosition;
    advanceGrid(i);
    geneticBehaviour* ge = placeIndividual(at);
    if (!ge) break;
    activeDrone(*ge);
    if (fromFile)
      ge->setInitialKs(host->routeTemplateFor(*ge), (*fromFile)[0], (*fromFile)[1]);
    else
      ge->setInitialKs(host->routeTemplateFor(*ge));
    ++nOfSonsAlive;
  }
  nextPosition = storeInitialPos;
  actGeneration = 1;
  step = -1;
}

void GAmanager::resizeReports(int count) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  sons.resize(n);
  fitnesses.assign(n, 0.0f);
  for (geneticRecord& r : sons) r.genome.reserve(valsAlphas.size());
}

void GAmanager::startUp() {
  // Remains -2 if initializeRndPopulation returns early over an unreadable file; only its last
  // line sets -1 and lets runStep go on.
  step = -2;
  storeInitialPos = nextPosition;
  reseed();
  initializeRndPopulation();
  ds = std::make_unique<dataSaver>(results, "geneticData", std::vector<std::string>{"lifetime", "fitness"});
  timeStepLevel = settings.timelimit;
  resizeReports(nOfSonsAlive);
  const std::size_t n = valsAlphas.size();
  // One column for the fitness and one per gene, the width of the rows SaveStats builds.
  attributes.assign(n + 1, "");
  if (n > 0) {
    attributes[0] = "fitness";
    for (std::size_t k = 1; k < n; ++k) attributes[k] = "Attr" + std::to_string(k + 1);
  }
}

void GAmanager::storeRecord(const geneticRecord& r) {
  if (fillIndx >= static_cast<int>(sons.size())) {
    if (!warnedReports_) Log::Warning("[GAmanager] more reports than individuals placed; the extra ones are dropped");
    warnedReports_ = true;
    return;
  }
  geneticRecord& slot = sons[static_cast<std::size_t>(fillIndx)];
  slot.genome.assign(r.genome.begin(), r.genome.end());
  slot.fitness = r.fitness;
  slot.id = r.id;
  slot.numberOfSonsCreated = r.numberOfSonsCreated;
  fitnesses[static_cast<std::size_t>(fillIndx)] = r.fitness;
  ++fillIndx;
}

geneticRecord RecordOfLife(geneticBehaviour& ge) {
  geneticRecord r;
  const auto keys = ge.getKeys();
  r.genome.assign(keys.begin(), keys.end());
  r.fitness = ge.fitness();
  r.id = ge.getID();
  r.numberOfSonsCreated = ge.numberOfSonsCreated;
  return r;
}

void GAmanager::storeDataAboutIndividualLife(geneticBehaviour* ge) {
  if (ge) storeRecord(RecordOfLife(*ge));
}

void GAmanager::addDataToDs(std::span<const float> data) {
  if (ds) ds->addLine(data);
}

void GAmanager::storeSons(std::span<const float> ks) {
  ksList.emplace_front(ks.begin(), ks.end());
  // Raised once the list holds one more than birthListTarget. This ends the breeding loop in step
  // 3 and stays set until a population is complete.
  if (static_cast<int>(ksList.size()) > GeneticSettings::birthListTarget) hasReachedMaximum = true;
}

// Only p1 is charged with the child. In step 3 p1 refers into survivedSons, so the count limits
// its later use as first parent. Genes missing from otherKs are replaced by p1's own.
std::vector<float> GAmanager::cross(geneticRecord& p1, std::span<const float> otherKs) {
  p1.numberOfSonsCreated += 1;
  std::vector<float> child(p1.genome.size());
  for (std::size_t i = 0; i < child.size(); ++i)
    child[i] = BLXalpha_cross(random_, p1.genome[i], i < otherKs.size() ? otherKs[i] : p1.genome[i],
                              i < valsAlphas.size() ? valsAlphas[i] : 0.3f);
  return child;
}

// The step length grows too: starting from 10 s, successive calls give 2 x 10 = 20, 3 x 10.25 =
// 30.75 and 4 x 10.5 = 42, until maxTime caps them.
void GAmanager::raiseLifetime() {
  actualLevel += 1;
  settings.timelimit = timeStepLevel * static_cast<float>(actualLevel);
  timeStepLevel += 0.25f;
  settings.timelimit = std::min(settings.timelimit, settings.maxTime);
}

std::string GAmanager::statsFileName(float fitness) const {
  return folder + "/" + "Stat" + std::to_string(indxSaving) + ".gen " + std::to_string(actGeneration) + ".fit #" +
         formatNumber(fitness) + "#";
}

void GAmanager::SaveStats(std::span<const float> keys, float fitness) {
  if (!autoSave) return;
  std::vector<float> row;
  row.reserve(keys.size() + 1);
  row.push_back(fitness);
  row.insert(row.end(), keys.begin(), keys.end());
  dataSaver stats(results, statsFileName(fitness), attributes);
  stats.addLine(row);
  stats.saveOnFile();
  ++indxSaving;
}

// With 30 to place and howMany at 20, the first call places 20 and returns false, the second
// places 10 and returns true. A failed placement also ends the generation with true, leaving the
// remaining genomes in ksList.
bool GAmanager::generatePopulationFromStoredGenes(int howMany) {
  int placed = 0;
  while (placed < howMany && nOfSonsAlive < GeneticSettings::maxPopulation &&
         (!ksList.empty() || fillWithRandomGenes_)) {
    const Vector3 at = nextPosition + Vector3{0, 5, 0};
    advanceGrid(nOfSonsAlive);
    geneticBehaviour* ge = placeIndividual(at);
    if (!ge) break;
    activeDrone(*ge);
    if (!ksList.empty()) {
      // setKeys copies the genes out of the list entry, so the entry may be dropped right after.
      ge->setKeys(ksList.front(), host->routeTemplateFor(*ge));
      ksList.pop_front();
    } else {
      ge->fixedValues = false;
      ge->setInitialKs(host->routeTemplateFor(*ge));
    }
    ++nOfSonsAlive;
    ++placed;
  }
  if (placed == howMany) return false;
  nextPosition = storeInitialPos;
  hasReachedMaximum = false;
  fillWithRandomGenes_ = false;
  return true;
}

// Needs survivedSons sorted by rising fitness. For fitnesses 1, 2, 4 and 9 the median is (2 + 4) /
// 2 = 3. bestEver changes only for a strictly better value, so the earliest of equals stays.
void GAmanager::noteGeneration() {
  generationFigures g;
  g.generation = actGeneration;
  g.reports = fillIndx;
  if (fillIndx > 0) {
    g.best = survivedSons.back().fitness;
    g.worst = survivedSons.front().fitness;
    const std::size_t n = survivedSons.size();
    g.median = n % 2 ? survivedSons[n / 2].fitness : (survivedSons[n / 2 - 1].fitness + survivedSons[n / 2].fitness) / 2;
    g.bestGenome = survivedSons.back().genome;
    if (!bestEver || g.best > bestEver->fitness) bestEver = survivedSons.back();
  }
  history.push_back(std::move(g));
  if (saveAfterEachGeneration) save = true;
}

void GAmanager::frame() {
  if (save) {
    if (ds) ds->saveOnFile();
    save = false;
  }
  runStep();
}

void GAmanager::runStep() {
  switch (step) {
    case -2:
      return;
    case -1: {
      const int alive = host ? host->aliveCount() : 0;
      if (alive > 3) return;
      if (alive == 0) {
        Log::Info("-1 passed - All sons have lived until their limit and sent the data -");
      } else {
        // Step 0 waits for the next frame, which gives the individuals told here time to report
        // before sons is read.
        host->tellAliveToReport();
        Log::Info("-1 passed - most of the sons died, saved the most adapted to the experiment -");
      }
      step = 0;
      return;
    }
    case 0: {
      // Only the first fillIndx slots hold this generation's reports; later ones may be left from
      // an earlier generation.
      survivedSons.assign(sons.begin(), sons.begin() + fillIndx);
      std::stable_sort(survivedSons.begin(), survivedSons.end(),
                       [](const geneticRecord& a, const geneticRecord& b) { return a.fitness < b.fitness; });
      if (fillIndx == 0) {
        // Nothing to breed from: the next generation takes what the birth list holds, then random genes.
        Log::Info("0 passed - nobody reported; the next generation starts from random genes -");
        noteGeneration();
        bestIndividual.clear();
        fillWithRandomGenes_ = true;
        step = 4;
        return;
      }
      Log::Info("0 passed - Sons are stored and sorted -");
      step = 1;
      return;
    }
    case 1: {
      const int m = std::min(GeneticSettings::numberOfBest, fillIndx);
      // The best are at the tail of the ascending order. m never exceeds the number of reports, so
      // the start cannot fall before begin.
      bestIndividual.assign(survivedSons.end() - m, survivedSons.end());
      noteGeneration();
      Log::Info("1 passed - best sons have been selected -");
      step = 2;
      return;
    }
    case 2: {
      const int k = std::min(GeneticSettings::reinjectedIndividual, fillIndx);
      const int size = static_cast<int>(bestIndividual.size());
      // Goes from weaker to stronger elites, so the strongest ends up nearest the front of ksList.
      // Requires reinjectedIndividual not to exceed numberOfBest, or j could start below 0.
      for (int j = size - k; j < size; ++j) {
        const geneticRecord& elite = bestIndividual[static_cast<std::size_t>(j)];
        storeSons(elite.genome);
        SaveStats(elite.genome, elite.fitness);
        Log::Info("generatedReinjectedSon");
      }
      Log::Info("2 passed - elité sons have been reinjected in the birth-list and saved -");
      step = 3;
      return;
    }
    case 3: {
      const int n = static_cast<int>(survivedSons.size());
      while (!hasReachedMaximum) {
        // Nobody left who may parent: the birth list stays shorter (step 5 fills up with random genes).
        const bool anyParent = std::any_of(survivedSons.begin(), survivedSons.end(), [](const geneticRecord& r) {
          return r.numberOfSonsCreated < GeneticSettings::maxNumberOfSons;
        });
        if (!anyParent) {
          fillWithRandomGenes_ = true;
          break;
        }
        reseed();
        geneticRecord& p1 = survivedSons[static_cast<std::size_t>(random_.Range(0, n))];
        geneticRecord& p2 = survivedSons[static_cast<std::size_t>(random_.Range(0, n))];
        // A lone reporter may pair with itself, since no pair of different ids exists then and the
        // loop would not end. An unsuitable pair just leads to another draw.
        if ((p1.id != p2.id || bestIndividual.size() == 1) &&
            p1.numberOfSonsCreated < GeneticSettings::maxNumberOfSons) {
          storeSons(cross(p1, p2.genome));
          Log::Info("generatedNewSon");
        }
      }
      Log::Info("3 passed - the rest of the population has been queued in the birth-list -");
      step = 4;
      return;
    }
    case 4:
      nextPosition = storeInitialPos;
      nOfSonsAlive = 0;
      rowLength = 5;
      // The limit must be raised before step 5, because newborns read it once, when first enabled.
      // generationsEachLevel must not be 0; at 5, generations 5 and 10 trigger a raise before the
      // counter moves on.
      if (actGeneration % generationsEachLevel == 0) raiseLifetime();
      Log::Info("4 passed - inizialized variables and setted time -");
      step = 5;
      return;
    case 5:
      if (!generatePopulationFromStoredGenes(20)) return;
      fillIndx = 0;
      resizeReports(nOfSonsAlive);
      actGeneration += 1;
      Log::Info("5 passed - new population has been generated. Next experiment duration:" +
                formatNumber(settings.timelimit) + " -");
      step = -1;
      return;
    default:
      return;
  }
}

}  // namespace drone
