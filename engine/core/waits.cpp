#include "engine/core/waits.h"

#include "engine/core/engine.h"

namespace engine {

WaitForSeconds::WaitForSeconds(float seconds) : until_(Engine::Current().time().timeAsDouble() + seconds) {}

bool WaitForSeconds::KeepWaiting() const { return Engine::Current().time().timeAsDouble() < until_; }

WaitForSecondsRealtime::WaitForSecondsRealtime(float seconds)
    : until_(Engine::Current().time().realtimeSinceStartupAsDouble() + seconds) {}

bool WaitForSecondsRealtime::KeepWaiting() const {
  return Engine::Current().time().realtimeSinceStartupAsDouble() < until_;
}

}  // namespace engine
