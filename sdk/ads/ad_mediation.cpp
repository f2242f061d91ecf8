/*
 * Turns a consent dialog state into its name, with "Unknown" also for values outside the enum.
 */
#include "sdk/ads/ad_mediation.h"

namespace sdk {

const char* ToString(ConsentDialogState state) {
  switch (state) {
    case ConsentDialogState::Unknown: return "Unknown";
    case ConsentDialogState::Applies: return "Applies";
    case ConsentDialogState::DoesNotApply: return "DoesNotApply";
  }
  return "Unknown";
}

}  // namespace sdk
