/*
 * Records attribution calls as rows of a local SQLite file. GetInstance keeps one Instance per key
 * fingerprint, and each Instance method passes its fingerprint and a call name to the owner's
 * Record. Record opens the database on first use through Open, then inserts one row. After a
 * failed open the service goes on handing out instances, but nothing more is written.
 */
#include "sdk/attribution/desktop_attribution.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace sdk {

// Holds a reference to the service that created it, so a pointer from GetInstance must not be used
// after that service is destroyed.
class DesktopAttribution::Instance final : public AttributionInstance {
 public:
  Instance(DesktopAttribution& owner, std::string fingerprint) : owner_(owner), fingerprint_(std::move(fingerprint)) {}
  void OptIn() override { owner_.Record(fingerprint_, "opt_in", nullptr, std::nullopt); }
  void Connect() override { owner_.Record(fingerprint_, "connect", nullptr, std::nullopt); }
  void SendEvent(const std::string& name) override { owner_.Record(fingerprint_, "event", &name, std::nullopt); }
  void UpdateConversionValue(int value) override {
    // Clamped to the six-bit range before it is stored: -5 is recorded as 0, 70 as 63, and 40
    // stays 40.
    owner_.Record(fingerprint_, "conversion_value", nullptr, value < 0 ? 0 : (value > 63 ? 63 : value));
  }

 private:
  DesktopAttribution& owner_;
  std::string fingerprint_;
};

DesktopAttribution::DesktopAttribution(std::string databasePath) : path_(std::move(databasePath)) {}

DesktopAttribution::~DesktopAttribution() {
  instances_.clear();
  if (db_) sqlite3_close(db_);
}

std::string DesktopAttribution::Fingerprint(const std::string& apiKey) {
  std::uint32_t h = 2166136261u;  // FNV-1a, only to tell keys apart in the file
  for (unsigned char c : apiKey) {
    h ^= c;
    h *= 16777619u;
  }
  // Zero padding keeps the text at eight digits even for small hashes, so 0x2a becomes 0000002a.
  return fmt::format("{:08x}", h);
}

AttributionInstance* DesktopAttribution::GetInstance(const std::string& apiKey) {
  if (apiKey.empty()) return nullptr;
  std::string fp = Fingerprint(apiKey);
  auto it = instances_.find(fp);
  if (it == instances_.end()) {
    it = instances_.emplace(fp, std::make_unique<Instance>(*this, fp)).first;
    // Only the first request for a key writes a get_instance row; later ones return the stored
    // instance silently.
    Record(fp, "get_instance", nullptr, std::nullopt);
  }
  return it->second.get();
}

bool DesktopAttribution::Open() {
  if (db_) return true;
  // A failure is final for this object: the path is not tried again, which also keeps the error
  // from being logged on every call.
  if (failed_) return false;
  std::error_code ec;
  const std::filesystem::path parent = std::filesystem::path(path_).parent_path();
  // The error code overload does not throw. If the folder cannot be made, sqlite3_open fails next
  // and reports it.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) {
    engine::Log::Error("DesktopAttribution: cannot open {}: {}", path_, db_ ? sqlite3_errmsg(db_) : "out of memory");
    // SQLite can hand back a handle even when opening fails, and that handle must still be closed.
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    failed_ = true;
    return false;
  }
  const char* schema =
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS attribution_calls ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " time_utc TEXT NOT NULL,"
      " instance TEXT NOT NULL,"
      " call TEXT NOT NULL,"
      " event_name TEXT,"
      " value INTEGER);"
      "CREATE VIEW IF NOT EXISTS conversion_values AS"
      " SELECT id, time_utc, instance, value FROM attribution_calls WHERE call = 'conversion_value';";
  char* err = nullptr;
  // The statements create only what is missing, so an existing file keeps its rows and new ones
  // are appended.
  if (sqlite3_exec(db_, schema, nullptr, nullptr, &err) != SQLITE_OK) {
    engine::Log::Error("DesktopAttribution: cannot prepare {}: {}", path_, err ? err : "?");
    // The message is allocated by SQLite and must be released with its own function; null is
    // accepted.
    sqlite3_free(err);
    sqlite3_close(db_);
    db_ = nullptr;
    failed_ = true;
    return false;
  }
  return true;
}

namespace {
std::string NowUtcIso() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // gmtime_r works in whole seconds, so the milliseconds are taken from the clock value: 1500 ms
  // since the epoch gives second 1 and .500.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}
}  // namespace

void DesktopAttribution::Record(const std::string& instance, const char* call, const std::string* eventName,
                                std::optional<int> value) {
  if (!Open()) return;
  sqlite3_stmt* st = nullptr;
  const char* sql = "INSERT INTO attribution_calls (time_utc, instance, call, event_name, value) VALUES (?,?,?,?,?)";
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
    engine::Log::Error("DesktopAttribution: {}", sqlite3_errmsg(db_));
    return;
  }
  const std::string time = NowUtcIso();
  sqlite3_bind_text(st, 1, time.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, instance.c_str(), -1, SQLITE_TRANSIENT);
  // SQLITE_STATIC makes no copy, so `call` must stay valid until the statement is finalized. The
  // callers here pass string literals.
  sqlite3_bind_text(st, 3, call, -1, SQLITE_STATIC);
  if (eventName)
    sqlite3_bind_text(st, 4, eventName->c_str(), -1, SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(st, 4);
  if (value)
    sqlite3_bind_int(st, 5, *value);
  else
    sqlite3_bind_null(st, 5);
  // A failed insert loses this row only; failed_ stays clear, so the next call tries again.
  if (sqlite3_step(st) != SQLITE_DONE) engine::Log::Error("DesktopAttribution: {}", sqlite3_errmsg(db_));
  // Needed after failure too, because sqlite3_close refuses to close a connection that still has
  // open statements.
  sqlite3_finalize(st);
}

}  // namespace sdk
