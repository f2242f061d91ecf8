#pragma once
// Checks for option values. Each refuses a bad value with a message that names the value and what
// is allowed; the parser puts the option's name in front, so a usage error reads
// "tidefire: --seed: '-1' is not allowed: a whole number from 0 to 4294967295".
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace app::commands {

// A whole number in [lo, hi], written in decimal.
CLI::Validator WholeNumber(long long lo, long long hi);
// A finite number above 0 and at most `max`; `what` says what it counts ("seconds of simulated flight").
CLI::Validator PositiveNumber(double max, const std::string& what);
// One of `names`, spelled exactly.
CLI::Validator OneOf(const std::vector<std::string>& names);
// A file name the screenshot writer can encode: .png, .jpg or .jpeg (any case).
CLI::Validator ImageFileName();

// "a, b or c".
std::string ListOfNames(const std::vector<std::string>& names);

}  // namespace app::commands
