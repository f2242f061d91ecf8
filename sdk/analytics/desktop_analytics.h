#pragma once
// The desktop analytics service: real and inspectable.
//
// Every event (with its parameters in order) and every user property is written to a SQLite
// database, "analytics.sqlite" in the data folder, by a worker thread in batches, so that a frame
// never waits on the disk. Remote values come from a JSON file that plays the remote service; a
// missing or unreadable file is a failed fetch. The schema and the file format are described in
// docs/analytics.md.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/analytics/analytics.h"
#include "sdk/analytics/main_thread_queue.h"

namespace engine {
class Engine;
}

namespace sdk {

struct DesktopAnalyticsOptions {
  std::filesystem::path databasePath;      // the SQLite file; created with its schema when missing
  std::filesystem::path remoteValuesPath;  // the JSON object of remote values
  int batchMilliseconds = 250;             // how long the worker gathers records before a write
};

class DesktopAnalytics final : public Analytics {
 public:
  static constexpr const char* kDatabaseFile = "analytics.sqlite";
  static constexpr const char* kRemoteValuesFile = "remote_config.json";
  static constexpr const char* kRemoteValuesVariable = "TIDEFIRE_REMOTE_CONFIG";

  DesktopAnalytics(DesktopAnalyticsOptions options, std::shared_ptr<MainThreadQueue> mainThread);
  // Writes what is still pending, then stops the worker.
  ~DesktopAnalytics() override;
  DesktopAnalytics(const DesktopAnalytics&) = delete;
  DesktopAnalytics& operator=(const DesktopAnalytics&) = delete;

  // Creates the service over the engine's data folder and frame-start queue and provides it as the
  // engine's Analytics service. The remote values file is `remoteValuesPath` when given, else the
  // one named by the environment variable TIDEFIRE_REMOTE_CONFIG, else "remote_config.json" in the
  // data folder.
  static std::shared_ptr<DesktopAnalytics> Install(engine::Engine& engine, const std::string& remoteValuesPath = {});

  void CheckDependencies(std::function<void(AnalyticsStatus)> onDone) override;
  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;
  const AnalyticsNames& names() const override { return names_; }
  RemoteConfig& remoteConfig() override;

  // Blocks until every record handed in so far is in the database and every remote-values read
  // asked for so far is done (its answer then waits in the main-thread queue). For tests.
  void Flush();
  const DesktopAnalyticsOptions& options() const { return options_; }

 private:
  class Worker;
  class Remote;

  DesktopAnalyticsOptions options_;
  std::shared_ptr<MainThreadQueue> mainThread_;
  AnalyticsNames names_;
  std::unique_ptr<Worker> worker_;
  std::unique_ptr<Remote> remote_;
  std::int64_t nextSeq_ = 1;
};

}  // namespace sdk
