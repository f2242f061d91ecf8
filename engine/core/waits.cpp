/*
 * Fixes a deadline on the chosen clock when a wait is made, then compares that clock with it on
 * each query.
 */
#include "engine/core/waits.h"

#include "engine/core/engine.h"

namespace engine {

WaitForSeconds::WaitForSeconds(float seconds) : WaitForSeconds(Engine::Current().time(), seconds) {}

// At clock time 10, a wait of 2.5 ends at 12.5 exactly; zero or negative seconds never hold.
WaitForSeconds::WaitForSeconds(const Time& clock, float seconds)
    : clock_(&clock), until_(clock.timeAsDouble() + seconds) {}

bool WaitForSeconds::KeepWaiting() const { return clock_->timeAsDouble() < until_; }

WaitForSecondsRealtime::WaitForSecondsRealtime(float seconds)
    : WaitForSecondsRealtime(Engine::Current().time(), seconds) {}

WaitForSecondsRealtime::WaitForSecondsRealtime(const Time& clock, float seconds)
    : clock_(&clock), until_(clock.realtimeSinceStartupAsDouble() + seconds) {}

bool WaitForSecondsRealtime::KeepWaiting() const { return clock_->realtimeSinceStartupAsDouble() < until_; }

}  // namespace engine
