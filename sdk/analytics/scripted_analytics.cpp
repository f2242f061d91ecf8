/*
 * Test doubles that count or record requests and hold completion callbacks until the test releases
 * them. A request stores its callback in a pending slot, and the matching Complete call empties
 * the slot and runs the callback before returning. Remote config values move in two stages: a
 * successful fetch fills fetched_, and activation copies that to active_, which AllValues returns.
 * A second request of the same kind made before completion replaces the first callback, which then
 * never runs.
 */
#include "sdk/analytics/scripted_analytics.h"

namespace sdk {

void ScriptedRemoteConfig::Fetch(double cacheExpirySeconds, std::function<void()> onDone) {
  fetchExpiries.push_back(cacheExpirySeconds);
  pendingFetch_ = std::move(onDone);
}

void ScriptedRemoteConfig::FetchAndActivate(std::function<void(bool)> onDone) {
  ++fetchAndActivateCalls;
  pendingFetchAndActivate_ = std::move(onDone);
}

void ScriptedRemoteConfig::Activate(std::function<void(bool)> onDone) {
  ++activateCalls;
  pendingActivate_ = std::move(onDone);
}

ScriptedRemoteConfig::Values ScriptedRemoteConfig::AllValues() const {
  if (throwOnAllValues) throw std::runtime_error("scripted failure while reading values");
  return active_;
}

bool ScriptedRemoteConfig::CompleteFetch(bool success, Values values) {
  if (!pendingFetch_ && !pendingFetchAndActivate_) return false;
  status_ = success ? FetchStatus::Success : FetchStatus::Failure;
  // A failed fetch changes only the status, so values from an earlier success can still be
  // activated later.
  if (success) fetched_ = std::move(values);
  // If both kinds of fetch are pending, the plain one is answered first and the other needs a
  // second CompleteFetch.
  if (pendingFetch_) {
    auto done = std::move(pendingFetch_);
    // The slot is emptied before the callback runs, so a callback that starts another fetch leaves
    // that one pending instead of having it wiped.
    pendingFetch_ = nullptr;
    done();
  } else {
    auto done = std::move(pendingFetchAndActivate_);
    pendingFetchAndActivate_ = nullptr;
    bool activated = false;
    if (success && fetched_) {
      // Compare before copying: the callback reports whether the active values changed, so
      // fetching the same list again gives false.
      activated = *fetched_ != active_;
      active_ = *fetched_;
    }
    done(activated);
  }
  return true;
}

bool ScriptedRemoteConfig::CompleteActivate() {
  if (!pendingActivate_) return false;
  bool changed = false;
  // With nothing fetched yet the active values stay and the callback gets false, but the
  // activation still counts as completed.
  if (fetched_) {
    changed = *fetched_ != active_;
    active_ = *fetched_;
  }
  auto done = std::move(pendingActivate_);
  pendingActivate_ = nullptr;
  done(changed);
  return true;
}

void ScriptedAnalytics::CheckDependencies(std::function<void(AnalyticsStatus)> onDone) {
  ++checkCalls;
  // The call is counted before the throw, and no callback is stored, so checkPending does not
  // become true because of it.
  if (throwOnCheck) throw std::runtime_error(*throwOnCheck);
  pendingCheck_ = std::move(onDone);
}

void ScriptedAnalytics::LogEvent(std::string_view name) {
  Call c;
  c.name = name;
  calls.push_back(std::move(c));
}

void ScriptedAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
  Call c;
  c.name = name;
  c.withParameters = true;
  c.parameters.assign(parameters.begin(), parameters.end());
  calls.push_back(std::move(c));
}

void ScriptedAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  Call c;
  c.kind = Call::Kind::UserProperty;
  c.name = name;
  c.value = value;
  calls.push_back(std::move(c));
}

bool ScriptedAnalytics::CompleteDependencyCheck(AnalyticsStatus status) {
  if (!pendingCheck_) return false;
  auto done = std::move(pendingCheck_);
  pendingCheck_ = nullptr;
  done(status);
  return true;
}

std::vector<ScriptedAnalytics::Call> ScriptedAnalytics::events() const {
  std::vector<Call> out;
  for (const Call& c : calls)
    if (c.kind == Call::Kind::Event) out.push_back(c);
  return out;
}

}  // namespace sdk
