#pragma once
// Scripted analytics for tests: records every call, and answers the dependency check, fetches and
// activation only when the test says so, with the status and values the test chooses. Answers are
// given on the calling (main) thread, inside the Complete... call.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/analytics/analytics.h"

namespace sdk {

class ScriptedRemoteConfig final : public RemoteConfig {
 public:
  using Values = std::vector<std::pair<std::string, std::string>>;

  void Fetch(double cacheExpirySeconds, std::function<void()> onDone) override;
  void FetchAndActivate(std::function<void(bool)> onDone) override;
  void Activate(std::function<void(bool)> onDone) override;
  FetchStatus lastFetchStatus() const override { return status_; }
  Values AllValues() const override;

  // Ends the pending fetch: success makes `values` the fetched ones; a fetch-and-activate also
  // activates them. False when no fetch was pending.
  bool CompleteFetch(bool success, Values values = {});
  // Ends the pending activation. False when none was pending.
  bool CompleteActivate();
  bool fetchPending() const { return static_cast<bool>(pendingFetch_) || static_cast<bool>(pendingFetchAndActivate_); }
  bool activatePending() const { return static_cast<bool>(pendingActivate_); }

  // What was asked: the expiry of each plain fetch, the number of fetch-and-activates.
  std::vector<double> fetchExpiries;
  int fetchAndActivateCalls = 0;
  int activateCalls = 0;
  // When set, AllValues throws.
  bool throwOnAllValues = false;

 private:
  std::function<void()> pendingFetch_;
  std::function<void(bool)> pendingFetchAndActivate_;
  std::function<void(bool)> pendingActivate_;
  std::optional<Values> fetched_;
  Values active_;
  FetchStatus status_ = FetchStatus::Pending;
};

class ScriptedAnalytics final : public Analytics {
 public:
  struct Call {
    enum class Kind { Event, UserProperty } kind = Kind::Event;
    std::string name;
    std::string value;                           // user properties
    bool withParameters = false;                 // events: the form with a parameter array was used
    std::vector<AnalyticsParameter> parameters;  // events
  };

  void CheckDependencies(std::function<void(AnalyticsStatus)> onDone) override;
  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  const AnalyticsNames& names() const override { return names_; }
  RemoteConfig& remoteConfig() override {
    ++remoteConfigCalls;
    return remote;
  }

  // Delivers the result of the pending dependency check. False when none was pending.
  bool CompleteDependencyCheck(AnalyticsStatus status);
  bool checkPending() const { return static_cast<bool>(pendingCheck_); }

  // Every call into the service, in order. The events alone, in order.
  std::vector<Call> calls;
  std::vector<Call> events() const;
  int checkCalls = 0;
  int remoteConfigCalls = 0;
  // When set, starting the dependency check throws this message.
  std::optional<std::string> throwOnCheck;
  ScriptedRemoteConfig remote;

 private:
  AnalyticsNames names_;
  std::function<void(AnalyticsStatus)> pendingCheck_;
};

}  // namespace sdk
