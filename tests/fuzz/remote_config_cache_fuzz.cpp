// The remote-configuration cache on any bytes: a bad cache throws a std::exception (the wrapper
// logs it and uses no cache) and a cache read writes and reads back with the same items.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "game/analytics/firebase_wrapper.h"
#include "tests/fuzz/fuzz_support.h"

using Tessel::FirebaseWrapper;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  FirebaseWrapper::ConfigData config;
  try {
    config = FirebaseWrapper::ParseConfigData(text);
  } catch (const std::exception&) {
    return 0;
  }
  std::string written;
  try {
    written = FirebaseWrapper::SerializeConfigData(config);
  } catch (const std::exception&) {
    return 0;  // texts that are not UTF-8 cannot be written as JSON; the writer reports it
  }
  const FirebaseWrapper::ConfigData back = FirebaseWrapper::ParseConfigData(written);
  fuzz::Require(back.overrideEnabled == config.overrideEnabled, "overrideEnabled reads back");
  fuzz::Require(back.items.size() == config.items.size(), "every item reads back");
  for (std::size_t i = 0; i < back.items.size(); ++i)
    fuzz::Require(back.items[i].key == config.items[i].key && back.items[i].stringValue == config.items[i].stringValue,
                  "an item reads back unchanged");
  return 0;
}
