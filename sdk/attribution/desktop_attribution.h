#pragma once
// Desktop attribution: no network; every call is recorded as a row of a local SQLite file so that
// anyone can inspect it with the sqlite3 tool.
//
// Schema (created when missing):
//
//   CREATE TABLE attribution_calls (
//     id         INTEGER PRIMARY KEY AUTOINCREMENT,
//     time_utc   TEXT NOT NULL,     -- ISO 8601, e.g. 2026-12-22T21:40:03.125Z
//     instance   TEXT NOT NULL,     -- fingerprint of the API key (8 hex digits); never the key
//     call       TEXT NOT NULL,     -- get_instance | opt_in | connect | event | conversion_value
//     event_name TEXT,              -- custom event name (call = event)
//     value      INTEGER            -- conversion value (call = conversion_value)
//   );
//   CREATE VIEW conversion_values AS
//     SELECT id, time_utc, instance, value FROM attribution_calls WHERE call = 'conversion_value';
//
// A file that cannot be opened disables recording (logged once); the calls still succeed.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sdk/attribution/attribution.h"

struct sqlite3;

namespace sdk {

class DesktopAttribution final : public AttributionService {
 public:
  explicit DesktopAttribution(std::string databasePath);
  ~DesktopAttribution() override;
  DesktopAttribution(const DesktopAttribution&) = delete;
  DesktopAttribution& operator=(const DesktopAttribution&) = delete;

  AttributionInstance* GetInstance(const std::string& apiKey) override;

  const std::string& databasePath() const { return path_; }
  // A short fingerprint of a key, as stored in the `instance` column.
  static std::string Fingerprint(const std::string& apiKey);

  // Appends one row; value/eventName may be absent.
  void Record(const std::string& instance, const char* call, const std::string* eventName, std::optional<int> value);

 private:
  class Instance;
  bool Open();

  std::string path_;
  sqlite3* db_ = nullptr;
  bool failed_ = false;
  std::map<std::string, std::unique_ptr<Instance>> instances_;
};

}  // namespace sdk
