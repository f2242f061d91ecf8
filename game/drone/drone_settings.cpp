/*
 * Packs the default PID gains and cascade constants into the flat 24-number record.
 */
#include "game/drone/drone_settings.h"

namespace drone {

GainsRecord droneSettings::defaultGains() {
  using S = droneSettings;
  // Position alone gives each float its meaning, so two swapped entries would still compile; 0.0f
  // keeps slot 21 filled.
  return {S::verticalPID_P, S::verticalPID_I, S::verticalPID_D, S::verticalPID_U,
          S::axisPID_P,     S::axisPID_I,     S::axisPID_D,     S::axisPID_U,
          S::yawPID_P,      S::yawPID_I,      S::yawPID_D,      S::yawPID_U,
          S::orizPID_P,     S::orizPID_I,     S::orizPID_D,     S::orizPID_U,
          S::constVerticalIdealVelocity, S::constVerticalIdealAcceler, S::constAxisIdealVelocity,
          S::constAxisIdealAcceler,      S::constYawIdealVelocity,     0.0f,
          S::constHorizontalIdealVelocity, S::constHorizontalIdealAcceler};
}

}  // namespace drone
