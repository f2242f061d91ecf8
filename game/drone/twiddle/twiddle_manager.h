#pragma once
// The twiddle tuner: coordinate descent over one gains record. It nudges one parameter at a time up,
// then down, keeps a change that raised the experiment score and grows (x1.1) or shrinks (x0.9) that
// parameter's step; an experiment flies one drone per route template and scores the sum of their
// scores, a killed drone counting a fiftieth. One step of its machine runs per frame:
//   -2 baseline experiment -> -1 wait, baseline score -> 0 try p + dp -> 1 wait: better? keep, next
//   parameter (0) : try p - dp (2) -> 2 wait: better? keep : restore, shrink; next parameter, and a new
//   baseline (-2) after the last one.
// Tuning ends for good when the steps' absolute sum falls below `threshold` or every step is below
// `minimumValueToCorrect`.
#include <optional>
#include <string>
#include <vector>

namespace drone {

// The tuner's outside world: where experiments fly and where its tables are read and written.
class twiddleLab {
 public:
  virtual ~twiddleLab() = default;
  // Starts one drone per route template with the gains record `p`, each living the current
  // twiddleSettings::timelimit; each drone reports through twiddleManager::setExperimentResult.
  virtual void startExperiment(const std::vector<float>& p) = 0;
  virtual int routeTemplates() const = 0;
  // The first two data rows of a table file (values, steps), or none when it cannot be read.
  virtual std::optional<std::vector<std::vector<float>>> readTable(const std::string& name) = 0;
  // Writes a table file, replacing an older one of that name.
  virtual void writeTable(const std::string& name, const std::vector<std::string>& attributes,
                          const std::vector<std::vector<float>>& rows) = 0;
};

class twiddleManager {
 public:
  explicit twiddleManager(twiddleLab& lab) : lab_(&lab) {}

  // Copies startingTime, step and maxExpTime into twiddleSettings and creates the trend table.
  void Start();
  // One frame: write the trend when asked, load the input file when asked, else one twiddle step.
  void Update();
  // Called by each drone of the running experiment as it dies.
  void setExperimentResult(float fitness, bool naturalDeath);
  // Writes the trend table (what a raised `save` does at the next frame).
  void writeTrend();
  // One step of the machine; true once tuning has ended.
  bool twiddle();

  // Scene values.
  float startingTime = 3, maxExpTime = 30, step = 0.25f;
  std::vector<float> myVals;            // p
  std::vector<float> potencialChanges;  // dp
  std::string PathFileToRead, folder;
  bool readFile = false;
  bool autoSave = false;
  bool save = false;
  float threshold = 1e-7f;
  float minimumValueToCorrect = 1e-6f;

  // State.
  int actualGeneration = 0;
  float actualTime = 0;
  bool resObtained = false;
  float tmpFitness = 0;
  int expCounter = 0;
  int indxSaving = 0;
  float bestFitness = -50;
  int twiddleStep = -2;
  int iPC = 0;
  bool finished = false;  // tuning has ended

  // The trend: one experiment score per row, in the order the experiments finished.
  const std::vector<float>& trend() const { return trend_; }
  static constexpr const char* trendFile = "TwiddleTrend";

 private:
  void startExperiment();
  void saveStatistics();
  std::string inFolder(const std::string& name) const;

  twiddleLab* lab_;
  std::vector<float> trend_;
};

}  // namespace drone
