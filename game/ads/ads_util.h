#pragma once
// Small helpers shared by the advertisement code.
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {
class Engine;
}

namespace Tessel {

// The readable type name of an exception, e.g. "std::runtime_error".
std::string ExceptionTypeName(const std::exception& e);
// "<type> <message>" of an exception pointer; empty when there is none.
std::string DescribeException(const std::exception_ptr& e);

// True unless the engine's device service reports no network reachability (no device service:
// reachable).
bool NetworkReachable(engine::Engine& engine);

// A log line formatted in a buffer on the stack: a line of up to kLogLineBytes allocates nothing.
inline constexpr std::size_t kLogLineBytes = 256;
using LogLineBuffer = fmt::basic_memory_buffer<char, kLogLineBytes>;
template <class... A>
void LogLine(engine::LogLevel level, fmt::format_string<A...> format, A&&... args) {
  LogLineBuffer line;
  fmt::format_to(std::back_inserter(line), format, std::forward<A>(args)...);
  engine::Log::Write(level, std::string_view(line.data(), line.size()));
}
// The same as a service's report (engine::Log::ServiceReport).
template <class... A>
void ServiceReportLine(engine::LogLevel level, fmt::format_string<A...> format, A&&... args) {
  LogLineBuffer line;
  fmt::format_to(std::back_inserter(line), format, std::forward<A>(args)...);
  engine::Log::ServiceReport(level, std::string_view(line.data(), line.size()));
}

}  // namespace Tessel
