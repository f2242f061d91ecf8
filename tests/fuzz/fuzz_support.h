#pragma once
// Shared by the fuzz targets: quiet logging and a check that stops the run with a message.
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace fuzz {

// Warnings about bad input are expected by the thousand; only errors reach the console.
inline void QuietLog() { engine::Log::SetConsoleLevel(engine::LogLevel::Error); }

// A broken promise of the reader: report it and abort, which the fuzzer records as a crash.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
