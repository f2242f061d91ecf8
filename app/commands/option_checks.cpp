/*
 * Builds the CLI11 validators that the commands attach to their options. A factory with limits or
 * names composes its "what is allowed" text once and captures it by value, so the validator does
 * not depend on the factory's arguments staying alive. On a parse it gets the raw option text and
 * returns an empty string to accept or a message to refuse; the text itself is left unchanged.
 */
#include "app/commands/option_checks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <system_error>

#include <fmt/format.h>

namespace app::commands {

namespace {

std::string Refused(const std::string& text, const std::string& allowed) {
  return fmt::format("'{}' is not allowed: {}", text, allowed);
}

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the unsigned cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// 1e9 as "1000000000", 0.5 as "0.5".
std::string FormatLimit(double v) { return v == std::floor(v) && v < 1e15 ? fmt::format("{:.0f}", v) : fmt::format("{}", v); }

}  // namespace

std::string ListOfNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // With two names the second is already the last, giving "a or b"; a single name gets no
    // separator.
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

CLI::Validator WholeNumber(long long lo, long long hi) {
  // The largest long long means "no upper limit", so the message leaves that number out.
  const std::string allowed = hi == std::numeric_limits<long long>::max()
                                  ? fmt::format("a whole number of at least {}", lo)
                                  : fmt::format("a whole number from {} to {}", lo, hi);
  return CLI::Validator(
      [lo, hi, allowed](std::string& text) -> std::string {
        long long v = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, v);
        // from_chars succeeds on "12abc" with ptr at the "a", so ptr == end is what refuses
        // trailing text. Values too big for long long are refused through ec.
        const bool ok = !text.empty() && ec == std::errc() && ptr == end && v >= lo && v <= hi;
        return ok ? std::string() : Refused(text, allowed);
      },
      "");
}

CLI::Validator PositiveNumber(double max, const std::string& what) {
  const std::string allowed = fmt::format("{}, a number above 0 and at most {}", what, FormatLimit(max));
  return CLI::Validator(
      [max, allowed](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
        // strtod also reads "inf" and "nan", and turns "1e999" into infinity; isfinite refuses all
        // three.
        const bool ok = !text.empty() && end == text.c_str() + text.size() && std::isfinite(v) && v > 0 && v <= max;
        return ok ? std::string() : Refused(text, allowed);
      },
      "");
}

CLI::Validator OneOf(const std::vector<std::string>& names) {
  const std::string allowed = "one of " + ListOfNames(names);
  return CLI::Validator(
      [names, allowed](std::string& text) -> std::string {
        return std::find(names.begin(), names.end(), text) != names.end() ? std::string() : Refused(text, allowed);
      },
      "");
}

CLI::Validator ImageFileName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::string ext = Lower(std::filesystem::path(text).extension().string());
        const bool ok = ext == ".png" || ext == ".jpg" || ext == ".jpeg";
        return ok ? std::string() : Refused(text, "a .png, .jpg or .jpeg file name (the picture is PNG or JPEG)");
      },
      "");
}

}  // namespace app::commands
