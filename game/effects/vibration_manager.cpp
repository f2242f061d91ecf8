/*
 * Sends two haptic patterns through one gate, which reads the player's setting at each call and
 * does nothing without data, an engine or a haptics service.
 */
#include "game/effects/vibration_manager.h"

#include "engine/core/engine.h"
#include "engine/device/haptics.h"
#include "game/data/data.h"

namespace {
void Play(const Data* data, engine::Engine* e, engine::HapticPattern pattern) {
  if (!data || !data->user.vibration || !e) return;
  if (engine::Haptics* h = e->Get<engine::Haptics>()) h->Play(pattern);
}
}  // namespace

void VibrationManager::Short() { Play(data_, engine_, engine::HapticPattern::HeavyImpact); }

void VibrationManager::ClearLevel() { Play(data_, engine_, engine::HapticPattern::Success); }
