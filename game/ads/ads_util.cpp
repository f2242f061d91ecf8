/*
 * Turns exceptions into readable text and tells whether the network can be reached.
 */
#include "game/ads/ads_util.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/device/device.h"

namespace Tessel {

std::string ExceptionTypeName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  // __cxa_demangle allocates with malloc, hence the std::free deleter; if it fails, the mangled
  // name is returned.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string DescribeException(const std::exception_ptr& e) {
  if (!e) return {};
  try {
    // An exception_ptr cannot be inspected directly, so it is rethrown and caught by type.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ExceptionTypeName(ex) + " " + ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

bool NetworkReachable(engine::Engine& engine) {
  engine::Device* device = engine.Get<engine::Device>();
  return !device || device->internetReachability() != engine::NetworkReachability::NotReachable;
}

}  // namespace Tessel
