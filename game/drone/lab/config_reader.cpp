/*
 * Finds a gains file, reads it and loads its first row into the flight controller, at most once
 * per request: OnEnable clears readFile whether or not the load worked, so another read needs the
 * flag set again.
 */
#include "game/drone/lab/config_reader.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/drone/drone_settings.h"
#include "game/drone/lab/data_saver.h"

namespace drone {

std::string configReader::filePath() const {
  if (!exactPath.empty()) return exactPath;
  const ResultsFolder results = resultsDirectory.empty() ? ResultsFolder::desktop() : ResultsFolder(resultsDirectory);
  return results.csvPath(folder.empty() ? PathFileToRead : folder + "/" + PathFileToRead);
}

bool configReader::writeKeysOnDMC(std::span<const float> myVals) {
  auto* dmc = GetComponent<droneMovementController>();
  GainsRecord gains{};
  // The size check protects the copy loop below, which reads one value for each gain; further
  // values in the row are ignored.
  if (!dmc || myVals.size() < gains.size()) {
    engine::Log::Error("[configReader.writeKeysOnDMC] a gains record needs {} numbers, the file gives {}",
                       gains.size(), myVals.size());
    return false;
  }
  for (std::size_t k = 0; k < gains.size(); ++k) gains[k] = myVals[k];
  dmc->loadGains(gains);
  return true;
}

void configReader::OnEnable() {
  if (!readFile) return;
  // Used for log messages only; the path that is opened comes from filePath.
  const std::string name = exactPath.empty() ? folder + "/" + PathFileToRead : exactPath;
  engine::Log::Info(name);
  std::string problem;
  if (auto rows = dataReader::readPath(filePath(), &problem)) {
    loaded = writeKeysOnDMC((*rows)[0]);
    if (loaded) engine::Log::Info("file readed");
  } else {
    engine::Log::Warning("Check the filename, " + name + "- not found");
    engine::Log::Warning("[configReader] " + problem);
    loaded = false;
  }
  readFile = false;
}

}  // namespace drone
