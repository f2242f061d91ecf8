// Adds the shattering figures to the combat benchmark's output: the bare break, and the break in a
// physics world together with the step that sets its pieces moving.
#include <cstdio>

#include "bench/common/bevel_break.h"
#include "bench/common/bevel_break_with_step.h"

void RunCombatExtraBenches() {
  std::printf("slice_bevel_8: %.3f ms\n", bench::MedianBevelBreakMs(400));
  const bench::BevelBreakWithStep withStep = bench::MedianBevelBreakWithStepMs(400);
  std::printf("break with step: %zu pieces, %zu of them moving after the step\n", withStep.pieces,
              withStep.bodiesBuilt);
  std::printf("slice_bevel_8_with_step_ms: %.3f ms\n", withStep.medianMs);
}
