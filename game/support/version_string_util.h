#pragma once
// Comparison of version strings such as "1.2.10" by their dot-separated numeric parts.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Tessel {

class VersionStringUtil {
 public:
  // −1 when a is the lower version, 1 when it is the higher, 0 when they are equal. A missing string
  // is below any present one. Each part counts only its decimal digits ("r1" is 1, "" is 0), and a
  // missing part counts as 0, so "1.2" equals "1.2.0", is below "1.2.1", and "1.10" is above "1.9".
  static int Compare(std::optional<std::string_view> a, std::optional<std::string_view> b);

  // Reads the part that starts at `pos` (up to and including the next "." or the end) into `value`
  // and returns the position after it. Past the end the value is 0. Values too large to hold stop
  // growing at the largest one.
  static size_t ExtractVersionPart(std::string_view a, size_t pos, std::uint64_t& value);
};

}  // namespace Tessel
