// The save loader on any bytes: it never crashes, and a record it reads writes out as a file that
// reads back clean and unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/user_data.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int bad = 0;
  std::string error;
  std::optional<UserData> record = UserData::FromText(text, &bad, &error);
  fuzz::Require(record.has_value() != !error.empty(), "a read gives either a record or a reason");
  if (!record) return 0;
  const std::string saved = record->ToJson().dump();
  int badAgain = 0;
  std::optional<UserData> back = UserData::FromText(saved, &badAgain, &error);
  fuzz::Require(back.has_value(), "a written record reads back");
  fuzz::Require(badAgain == 0, "a written record has no bad member");
  fuzz::Require(back->ToJson() == record->ToJson(), "a written record reads back unchanged");
  return 0;
}
