#include "app/run_setup.h"

#include <filesystem>
#include <iostream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/private_folder.h"

namespace app {

bool PrepareDataFolder(const Options& options, const char* logFileName) {
  std::string error;
  if (!engine::MakePrivateFolders(options.dataDir, error)) {
    std::cerr << "tidefire: cannot create the data folder " << options.dataDir << ": " << error << "\n";
    return false;
  }
  engine::Log::SetConsoleLevel(options.logLevel);
  const std::filesystem::path log = std::filesystem::path(options.dataDir) / logFileName;
  if (!engine::Log::SetFile(log, &error)) {
    std::cerr << "tidefire: cannot open the log " << logFileName << " in the data folder " << options.dataDir << ": "
              << error << "\n";
    return false;
  }
  return true;
}

engine::EngineOptions EngineOptionsFor(const Options& options) {
  engine::EngineOptions eo;
  eo.dataPath = options.dataDir;
  eo.seeded = options.seed.has_value();
  eo.seed = options.seed.value_or(0);
  eo.simulatedClock = options.headless;
  return eo;
}

}  // namespace app
