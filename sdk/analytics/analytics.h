#pragma once
// The analytics service: events with typed parameters, user properties, and remote configuration
// (string values by key fetched from a remote service).
//
// Every asynchronous result (the dependency check, fetches, activation) is delivered on the main
// thread. Implementations: DesktopAnalytics (an inspectable SQLite file and a JSON file playing the
// remote service) and ScriptedAnalytics (tests decide every result and its moment).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sdk {

// Result of the dependency check; the first value is the only one that means usable.
enum class AnalyticsStatus { Available = 0, Missing, Disabled, UpdateRequired, PermissionDenied, Other };
const char* AnalyticsStatusName(AnalyticsStatus status);

// One event parameter: a name with either a string or a 64-bit integer value.
struct AnalyticsParameter {
  std::string name;
  bool isString = false;
  std::string stringValue;
  std::int64_t intValue = 0;

  static AnalyticsParameter String(std::string name, std::string value) {
    return {std::move(name), true, std::move(value), 0};
  }
  static AnalyticsParameter Integer(std::string name, std::int64_t value) { return {std::move(name), false, {}, value}; }
};

// The service's predefined event and parameter names.
struct AnalyticsNames {
  std::string appOpenEvent = "app_open";
  std::string levelStartEvent = "level_start";
  std::string levelEndEvent = "level_end";
  std::string levelNameParameter = "level_name";
  std::string indexParameter = "index";
};

enum class FetchStatus { Pending = 0, Success, Failure };
const char* FetchStatusName(FetchStatus status);

// The remote-configuration service. Fetched values become the active ones (AllValues) only once
// activated.
class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  // Fetches the remote values, ignoring any cached answer older than cacheExpirySeconds (0: always
  // ask the remote side). onDone runs on the main thread; lastFetchStatus() tells how it went.
  virtual void Fetch(double cacheExpirySeconds, std::function<void()> onDone) = 0;
  // Fetch, then activate on success; onDone(activated) on the main thread.
  virtual void FetchAndActivate(std::function<void(bool activated)> onDone) = 0;
  // Makes the last fetched values the active ones; onDone(changed) on the main thread.
  virtual void Activate(std::function<void(bool changed)> onDone) = 0;
  virtual FetchStatus lastFetchStatus() const = 0;
  // The active values as key and string value, in the service's order.
  virtual std::vector<std::pair<std::string, std::string>> AllValues() const = 0;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  // Checks (and where possible repairs) what the service needs; onDone(status) on the main thread.
  // May throw when the check cannot even be started.
  virtual void CheckDependencies(std::function<void(AnalyticsStatus)> onDone) = 0;
  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
  virtual const AnalyticsNames& names() const = 0;
  // The default remote-configuration object.
  virtual RemoteConfig& remoteConfig() = 0;
};

}  // namespace sdk
