#pragma once
// Conversions between calendar times and seconds since 1970-01-01 00:00.
#include <chrono>

namespace DateTimeUtil {

using DateTime = std::chrono::system_clock::time_point;

// Seconds from 1970-01-01 00:00 to `time`, with fraction.
double ToUnixTime(DateTime time);
// 1970-01-01 00:00 plus `seconds`.
DateTime ToDateTime(double seconds);

}  // namespace DateTimeUtil
