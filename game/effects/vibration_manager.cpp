#include "game/effects/vibration_manager.h"

#include "engine/core/engine.h"
#include "engine/device/haptics.h"
#include "game/data/data.h"

namespace {
void Play(const Data* data, engine::HapticPattern pattern) {
  if (!data || !data->user.vibration) return;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (!e) return;
  if (engine::Haptics* h = e->Get<engine::Haptics>()) h->Play(pattern);
}
}  // namespace

void VibrationManager::Short() { Play(data_, engine::HapticPattern::HeavyImpact); }

void VibrationManager::ClearLevel() { Play(data_, engine::HapticPattern::Success); }
