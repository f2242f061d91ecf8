// Adds the shattering figure to the combat benchmark's output.
#include <cstdio>

#include "bench/common/bevel_break.h"

void RunCombatExtraBenches() { std::printf("slice_bevel_8: %.3f ms\n", bench::MedianBevelBreakMs(400)); }
