#pragma once
// Small helpers shared by the advertisement code.
#include <exception>
#include <string>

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

}  // namespace Tessel
