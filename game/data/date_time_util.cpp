/*
 * Converts through seconds held as a double; going back, whatever is finer than the clock's tick
 * is truncated.
 */
#include "game/data/date_time_util.h"

namespace DateTimeUtil {

double ToUnixTime(DateTime time) {
  return std::chrono::duration<double>(time.time_since_epoch()).count();
}

DateTime ToDateTime(double seconds) {
  return DateTime(std::chrono::duration_cast<DateTime::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace DateTimeUtil
