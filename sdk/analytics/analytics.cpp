/*
 * Turns the dependency-check and fetch status enums into fixed text, static strings the caller
 * must not free.
 */
#include "sdk/analytics/analytics.h"

namespace sdk {

const char* AnalyticsStatusName(AnalyticsStatus status) {
  switch (status) {
    case AnalyticsStatus::Available: return "Available";
    case AnalyticsStatus::Missing: return "Missing";
    case AnalyticsStatus::Disabled: return "Disabled";
    case AnalyticsStatus::UpdateRequired: return "UpdateRequired";
    case AnalyticsStatus::PermissionDenied: return "PermissionDenied";
    case AnalyticsStatus::Other: return "Other";
  }
  // Reached only by a value outside the enumerators, such as 6 cast to the type.
  return "Other";
}

const char* FetchStatusName(FetchStatus status) {
  switch (status) {
    case FetchStatus::Pending: return "Pending";
    case FetchStatus::Success: return "Success";
    case FetchStatus::Failure: return "Failure";
  }
  // Likewise, 3 cast to FetchStatus reads as a failure, not as pending.
  return "Failure";
}

}  // namespace sdk
