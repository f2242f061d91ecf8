#include "app/run_setup.h"

#include <filesystem>
#include <iostream>

#include "engine/core/log.h"

namespace app {

bool PrepareDataFolder(const Options& options, const char* logFileName) {
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    std::cerr << "tidefire: cannot create the data folder " << options.dataDir << ": " << ec.message() << "\n";
    return false;
  }
  engine::Log::SetConsoleLevel(options.logLevel);
  engine::Log::SetFile(std::filesystem::path(options.dataDir) / logFileName);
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
