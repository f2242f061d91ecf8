/*
 * Compares version strings in place, without splitting them into a list: Compare steps through
 * both with ExtractVersionPart, and the first unequal pair of parts decides.
 */
#include "game/support/version_string_util.h"

#include <limits>

namespace Tessel {

size_t VersionStringUtil::ExtractVersionPart(std::string_view a, size_t pos, std::uint64_t& value) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  value = 0;
  while (pos < a.size()) {
    const char c = a[pos++];
    if (c == '.') break;
    if (c < '0' || c > '9') continue;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // (kMax - digit) / 10 is the largest value that can take one more digit without wrapping. Once
    // kMax is reached it fails this test too, so it stays there.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return pos;
}

int VersionStringUtil::Compare(std::optional<std::string_view> a, std::optional<std::string_view> b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  size_t pa = 0, pb = 0;
  // Runs until both strings are used up; the shorter one keeps yielding 0.
  while (pa < a->size() || pb < b->size()) {
    std::uint64_t va = 0, vb = 0;
    pa = ExtractVersionPart(*a, pa, va);
    pb = ExtractVersionPart(*b, pb, vb);
    if (va != vb) return va < vb ? -1 : 1;
  }
  return 0;
}

}  // namespace Tessel
