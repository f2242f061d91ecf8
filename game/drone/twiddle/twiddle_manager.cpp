/*
 * Tunes the gains as a state machine advanced by Update, with twiddleStep as the state and iPC as
 * the parameter being tried. Launching states change myVals and call the lab; waiting states
 * return until setExperimentResult, called once per drone, has summed a whole experiment into
 * tmpFitness and raised resObtained. A loaded file replaces values and steps and restarts the
 * machine at a new baseline.
 */
#include "game/drone/twiddle/twiddle_manager.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/drone/lab/results_folder.h"
#include "game/drone/twiddle/twiddle_settings.h"

namespace drone {

void twiddleManager::Start() {
  // twiddleSettings is shared: the drones take their lifetime from the same timelimit that state 0
  // changes later.
  twiddleSettings::timelimit = startingTime;
  twiddleSettings::step = step;
  twiddleSettings::maxTime = maxExpTime;
  trend_.clear();
}

std::string twiddleManager::inFolder(const std::string& name) const {
  // A full path stands as it is.
  return folder.empty() || (!name.empty() && name.front() == '/') ? name : folder + "/" + name;
}

void twiddleManager::writeTrend() {
  std::vector<std::vector<float>> rows;
  rows.reserve(trend_.size());
  for (float f : trend_) rows.push_back({f});
  lab_->writeTable(trendFile, {"overallFitness"}, rows);
}

void twiddleManager::Update() {
  if (save) {
    writeTrend();
    save = false;
  }
  if (readFile) {
    // Cleared before the attempt, so an unreadable file is tried once, after which tuning goes on
    // with the present values.
    readFile = false;
    if (auto table = lab_->readTable(inFolder(PathFileToRead))) {
      myVals = (*table)[0];
      potencialChanges = (*table)[1];
      engine::Log::Info("file readed");
      twiddleStep = -2;
      iPC = 0;
    } else {
      engine::Log::Info("Check the filename");
    }
    return;
  }
  if (twiddle()) {
    finished = true;
    engine::Log::Info("Experiment finished");
  }
}

void twiddleManager::setExperimentResult(float fitness, bool naturalDeath) {
  // Reset at the first report rather than at launch, so the previous score stays readable until
  // then. Two drones with 0.6 (natural) and 0.5 (killed) give 0.6 + 0.01 = 0.61.
  if (expCounter == 0) tmpFitness = 0;
  tmpFitness += naturalDeath ? fitness : fitness / 50;
  if (++expCounter == lab_->routeTemplates()) {
    expCounter = 0;
    resObtained = true;
    trend_.push_back(tmpFitness);
  }
}

void twiddleManager::startExperiment() {
  lab_->startExperiment(myVals);
  ++actualGeneration;
  engine::Log::Info("Experiment {} started", actualGeneration);
}

// Writes values, then steps: the row order readTable delivers, so a saved file can serve as a
// later start. The running index keeps the names apart.
void twiddleManager::saveStatistics() {
  const size_t n = myVals.size();
  std::vector<std::string> attributes;
  for (size_t k = 1; k <= n; ++k) attributes.push_back("Attr" + std::to_string(k));
  lab_->writeTable(inFolder("Stat" + std::to_string(indxSaving) + ".fit #" + formatNumber(bestFitness) + "#"), attributes,
                   {myVals, potencialChanges});
  ++indxSaving;
}

bool twiddleManager::twiddle() {
  const int n = static_cast<int>(myVals.size());
  // Ends tuning on unusable input: an empty record would make the modulo below divide by zero, and
  // too few steps would be indexed past their end.
  if (n == 0 || potencialChanges.size() < myVals.size()) return true;
  float sum = 0;
  for (int k = 0; k < n; ++k) sum += std::abs(potencialChanges[static_cast<size_t>(k)]);
  if (sum < threshold) return true;
  // Tested before the wrap below, so an index that has just moved past the last parameter (n)
  // counts as 0 too.
  if (autoSave && iPC % n == 0 && twiddleStep == 0) {
    saveStatistics();
    engine::Log::Info("Saved Individual on file {}", iPC);
  }
  iPC %= n;
  const int first = iPC;
  while (std::abs(potencialChanges[static_cast<size_t>(iPC)]) < minimumValueToCorrect) {
    iPC = (iPC + 1) % n;
    if (iPC == first) return true;
  }
  // References into the vectors: a change to p is already in myVals when startExperiment passes it
  // on.
  float& p = myVals[static_cast<size_t>(iPC)];
  float& dp = potencialChanges[static_cast<size_t>(iPC)];
  // Waiting states act once the running experiment's score is in.
  if ((twiddleStep == -1 || twiddleStep == 1 || twiddleStep == 2) && !resObtained) return false;
  // Consumes the score; left raised, the next waiting state would judge its experiment by this old
  // one.
  if (twiddleStep == -1 || twiddleStep == 1 || twiddleStep == 2) resObtained = false;
  const std::string score = formatNumber(tmpFitness);
  switch (twiddleStep) {
    case -2:
      engine::Log::Info("Launched experiment -1 ");
      startExperiment();
      twiddleStep = -1;
      break;
    case -1:
      engine::Log::Info("obteined results of exp -1, initial fitness [{}]", score);
      bestFitness = tmpFitness;
      twiddleStep = 0;
      break;
    case 0:
      // State 2 leaves the limit alone, so both tries of one parameter fly equally long.
      actualTime = twiddleSettings::increaseTimeLimit();
      engine::Log::Info("twiddle started on indx {}; Experiments duration ->{}", iPC, formatNumber(actualTime));
      p += dp;
      startExperiment();
      twiddleStep = 1;
      break;
    case 1:
      if (tmpFitness > bestFitness) {
        engine::Log::Info("IMPROVED  [{}<->{}]. increase & next iPC", score, formatNumber(bestFitness));
        bestFitness = tmpFitness;
        dp *= 1.1f;
        ++iPC;
        twiddleStep = 0;
      } else {
        engine::Log::Info("no improvements  [{}<->{}]. revert & repeat experiment", score, formatNumber(bestFitness));
        // p holds the raised value here, so two steps down lead to the other side. With p = 2 and
        // dp = 0.5 the tries are 2.5 and 1.5; if both fail, state 2 restores 2 and shrinks dp to
        // 0.45.
        p -= 2 * dp;
        startExperiment();
        twiddleStep = 2;
      }
      break;
    case 2:
      if (tmpFitness > bestFitness) {
        engine::Log::Info("IMPROVED  [{}<->{}]. increase & next iPC", score, formatNumber(bestFitness));
        bestFitness = tmpFitness;
        dp *= 1.1f;
      } else {
        engine::Log::Info("no improvements  [{}<->{}]. reset changes & next iPC", score, formatNumber(bestFitness));
        p += dp;
        dp *= 0.9f;
      }
      ++iPC;
      twiddleStep = iPC >= n ? -2 : 0;
      break;
    default:
      break;
  }
  return false;
}

}  // namespace drone
