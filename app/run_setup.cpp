/*
 * Prepares a run from the parsed options: PrepareDataFolder makes the folder before pointing the
 * log into it, and EngineOptionsFor carries over the settings the engine needs.
 */
#include "app/run_setup.h"

#include <filesystem>
#include <iostream>

#include "engine/core/log.h"
#include "engine/core/storage.h"

namespace app {

bool PrepareDataFolder(const Options& options, const char* logFileName) {
  try {
    engine::Storage::CreateFolders(options.dataDir);  // private (0700) whatever the umask
  } catch (const engine::StorageError& e) {
    std::cerr << "tidefire: " << e.what() << "\n";
    return false;
  }
  engine::Log::SetConsoleLevel(options.logLevel);
  engine::Log::SetFile(std::filesystem::path(options.dataDir) / logFileName);
  return true;
}

engine::EngineOptions EngineOptionsFor(const Options& options) {
  engine::EngineOptions eo;
  eo.dataPath = options.dataDir;
  // The flag keeps a given seed of 0 apart from no seed, where the value also becomes 0.
  eo.seeded = options.seed.has_value();
  eo.seed = options.seed.value_or(0);
  eo.simulatedClock = options.headless;
  return eo;
}

}  // namespace app
