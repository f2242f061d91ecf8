#include "sdk/analytics/desktop_analytics.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sdk {

namespace {

double NowUnixSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The connection's page cache, in KiB (a negative cache_size is a size, not a page count).
constexpr const char* kPageCachePragma = "PRAGMA cache_size = -128;";

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS sessions(
  id INTEGER PRIMARY KEY,
  started_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  seq INTEGER NOT NULL,
  time REAL NOT NULL,
  name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS event_parameters(
  event_id INTEGER NOT NULL REFERENCES events(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  string_value TEXT,
  int_value INTEGER,
  PRIMARY KEY(event_id, position)
);
CREATE TABLE IF NOT EXISTS user_properties(
  id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  seq INTEGER NOT NULL,
  time REAL NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL
);
CREATE VIEW IF NOT EXISTS timeline AS
  SELECT session_id, seq, datetime(time, 'unixepoch') AS utc, 'event' AS kind, name,
         (SELECT group_concat(p.name || '=' || CASE WHEN p.string_value IS NULL THEN p.int_value
                                                   ELSE quote(p.string_value) END, ', ')
            FROM (SELECT * FROM event_parameters WHERE event_id = events.id ORDER BY position) AS p) AS detail
    FROM events
  UNION ALL
  SELECT session_id, seq, datetime(time, 'unixepoch'), 'user_property', name, value FROM user_properties
  ORDER BY session_id, seq;
PRAGMA user_version = 1;
)sql";

}  // namespace

// ---------------------------------------------------------------------------------------------
// The worker: owns the database connection; writes the records handed in, in batches, and runs
// the file reads of the remote side. Nothing of it runs on the main thread but the hand-over.
class DesktopAnalytics::Worker {
 public:
  struct Record {
    bool isEvent = true;
    std::int64_t seq = 0;
    double time = 0;
    std::string name;
    std::string value;  // user properties
    // The first parameterCount entries are the event's; the rest keep their storage for later records.
    std::vector<AnalyticsParameter> parameters;
    std::size_t parameterCount = 0;

    void SetParameters(std::span<const AnalyticsParameter> given) {
      if (parameters.size() < given.size()) parameters.resize(given.size());
      for (std::size_t i = 0; i < given.size(); ++i) {
        AnalyticsParameter& p = parameters[i];
        p.name.assign(given[i].name);
        p.isString = given[i].isString;
        p.stringValue.assign(given[i].stringValue);
        p.intValue = given[i].intValue;
      }
      parameterCount = given.size();
    }
  };

  // Records kept for reuse, so that a steady stream of records allocates nothing on the main
  // thread; kWarmRecords of them are made ready up front, with room for kWarmText characters in
  // each text and kWarmParameters parameters.
  static constexpr std::size_t kWarmRecords = 16;
  static constexpr std::size_t kWarmParameters = 16;
  static constexpr std::size_t kWarmText = 64;

  Worker(std::filesystem::path path, std::chrono::milliseconds window, std::shared_ptr<MainThreadQueue> mainThread)
      : path_(std::move(path)), window_(window), mainThread_(std::move(mainThread)), thread_([this] { Run(); }) {
    std::lock_guard lock(mutex_);
    records_.reserve(kWarmRecords);
    spare_.reserve(kWarmRecords);
    for (std::size_t i = 0; i < kWarmRecords; ++i) {
      Record& r = spare_.emplace_back();
      r.name.reserve(kWarmText);
      r.value.reserve(kWarmText);
      r.parameters.resize(kWarmParameters);
      for (AnalyticsParameter& p : r.parameters) {
        p.name.reserve(kWarmText);
        p.stringValue.reserve(kWarmText);
      }
    }
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // A record to fill and hand back through Add: a kept one when there is one.
  Record Take() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return Record{};
    Record r = std::move(spare_.back());
    spare_.pop_back();
    return r;
  }

  void Add(Record record) {
    {
      std::lock_guard lock(mutex_);
      records_.push_back(std::move(record));
      ++submitted_;
    }
    wake_.notify_all();
  }

  void AddTask(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ++submitted_;
    }
    wake_.notify_all();
  }

  // Waits for every record and task handed in so far.
  void Flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    flushRequested_ = true;
    wake_.notify_all();
    done_.wait(lock, [&] { return written_ >= target; });
  }

 private:
  void Report(std::string line) {
    mainThread_->Post([line = std::move(line)] { engine::Log::Error(line); });
  }

  void Run() {
    Open();
    std::vector<Record> batch;
    batch.reserve(kWarmRecords);
    std::deque<std::function<void()>> tasks;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || flushRequested_ || !records_.empty() || !tasks_.empty(); });
      // Gather what comes in shortly after the first record into the same transaction.
      if (!records_.empty() && !stop_ && !flushRequested_)
        wake_.wait_for(lock, window_, [&] { return stop_ || flushRequested_; });
      batch.swap(records_);
      tasks.swap(tasks_);
      lock.unlock();
      if (!batch.empty()) Write(batch);
      for (auto& task : tasks) task();
      lock.lock();
      written_ += batch.size() + tasks.size();
      tasks.clear();
      for (Record& r : batch) spare_.push_back(std::move(r));
      batch.clear();
      if (records_.empty()) flushRequested_ = false;
      done_.notify_all();
      if (stop_ && records_.empty() && tasks_.empty()) break;
    }
    lock.unlock();
    Close();
  }

  bool Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    Report(std::string("Analytics database ") + path_.string() + ": " + (error ? error : "error"));
    sqlite3_free(error);
    return false;
  }

  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      Report(std::string("Analytics database ") + path_.string() + ": " + sqlite3_errmsg(db_));
      return nullptr;
    }
    return stmt;
  }

  void Open() {
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    if (sqlite3_open(path_.string().c_str(), &db_) != SQLITE_OK) {
      Report("Analytics database " + path_.string() + " cannot be opened: " + sqlite3_errmsg(db_));
      sqlite3_close(db_);
      db_ = nullptr;
      return;
    }
    sqlite3_busy_timeout(db_, 5000);  // someone may be reading it with the sqlite3 shell
    // Records are only appended, so a few pages at the right edge of each table and index are all
    // a write touches; without a cap the page cache would keep every page written (up to SQLite's
    // default of 2 MB), and the process would grow with the file for the first thousand levels.
    if (!Exec(kPageCachePragma) || !Exec("PRAGMA journal_mode=WAL;") || !Exec(kSchema)) return Close();
    sqlite3_stmt* session = Prepare("INSERT INTO sessions(started_at) VALUES(?)");
    if (!session) return Close();
    sqlite3_bind_double(session, 1, NowUnixSeconds());
    const bool ok = sqlite3_step(session) == SQLITE_DONE;
    sqlite3_finalize(session);
    if (!ok) {
      Report("Analytics database " + path_.string() + ": " + sqlite3_errmsg(db_));
      return Close();
    }
    sessionId_ = sqlite3_last_insert_rowid(db_);
    insertEvent_ = Prepare("INSERT INTO events(session_id, seq, time, name) VALUES(?, ?, ?, ?)");
    insertParameter_ = Prepare(
        "INSERT INTO event_parameters(event_id, position, name, string_value, int_value) VALUES(?, ?, ?, ?, ?)");
    insertProperty_ = Prepare("INSERT INTO user_properties(session_id, seq, time, name, value) VALUES(?, ?, ?, ?, ?)");
    if (!insertEvent_ || !insertParameter_ || !insertProperty_) Close();
  }

  void Close() {
    for (sqlite3_stmt** s : {&insertEvent_, &insertParameter_, &insertProperty_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  static void BindText(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }

  bool Step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE;
  }

  void Write(const std::vector<Record>& batch) {
    if (!db_) {
      if (!droppedReported_) Report("Analytics database unavailable; records are dropped");
      droppedReported_ = true;
      return;
    }
    if (!Exec("BEGIN IMMEDIATE")) return;
    bool ok = true;
    for (const Record& r : batch) {
      if (r.isEvent) {
        sqlite3_bind_int64(insertEvent_, 1, sessionId_);
        sqlite3_bind_int64(insertEvent_, 2, r.seq);
        sqlite3_bind_double(insertEvent_, 3, r.time);
        BindText(insertEvent_, 4, r.name);
        ok = Step(insertEvent_) && ok;
        const sqlite3_int64 eventId = sqlite3_last_insert_rowid(db_);
        int position = 0;
        for (const AnalyticsParameter& p : std::span(r.parameters).first(r.parameterCount)) {
          sqlite3_bind_int64(insertParameter_, 1, eventId);
          sqlite3_bind_int(insertParameter_, 2, position++);
          BindText(insertParameter_, 3, p.name);
          if (p.isString) {
            BindText(insertParameter_, 4, p.stringValue);
            sqlite3_bind_null(insertParameter_, 5);
          } else {
            sqlite3_bind_null(insertParameter_, 4);
            sqlite3_bind_int64(insertParameter_, 5, p.intValue);
          }
          ok = Step(insertParameter_) && ok;
        }
      } else {
        sqlite3_bind_int64(insertProperty_, 1, sessionId_);
        sqlite3_bind_int64(insertProperty_, 2, r.seq);
        sqlite3_bind_double(insertProperty_, 3, r.time);
        BindText(insertProperty_, 4, r.name);
        BindText(insertProperty_, 5, r.value);
        ok = Step(insertProperty_) && ok;
      }
    }
    if (!ok) Report(std::string("Analytics database ") + path_.string() + ": " + sqlite3_errmsg(db_));
    Exec("COMMIT");
  }

  std::filesystem::path path_;
  std::chrono::milliseconds window_;
  std::shared_ptr<MainThreadQueue> mainThread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<Record> records_;
  std::vector<Record> spare_;  // written records, kept for reuse
  std::deque<std::function<void()>> tasks_;
  std::uint64_t submitted_ = 0;  // records and tasks handed in
  std::uint64_t written_ = 0;    // records and tasks carried out
  bool flushRequested_ = false;
  bool stop_ = false;
  // Worker thread only.
  sqlite3* db_ = nullptr;
  sqlite3_int64 sessionId_ = 0;
  sqlite3_stmt* insertEvent_ = nullptr;
  sqlite3_stmt* insertParameter_ = nullptr;
  sqlite3_stmt* insertProperty_ = nullptr;
  bool droppedReported_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

// ---------------------------------------------------------------------------------------------
// The remote side: a JSON object of values read from a file on the worker. State is main-thread
// only; results come back through the main-thread queue.
class DesktopAnalytics::Remote final : public RemoteConfig {
 public:
  using Values = std::vector<std::pair<std::string, std::string>>;

  Remote(std::filesystem::path path, Worker& worker, std::shared_ptr<MainThreadQueue> mainThread)
      : path_(std::move(path)), worker_(worker), mainThread_(std::move(mainThread)) {}

  void Fetch(double cacheExpirySeconds, std::function<void()> onDone) override {
    const double now = NowUnixSeconds();
    if (fetched_ && cacheExpirySeconds > 0 && now - fetchedAt_ < cacheExpirySeconds) {
      status_ = FetchStatus::Success;
      Post([onDone = std::move(onDone)] { onDone(); });
      return;
    }
    std::weak_ptr<int> alive = alive_;
    // The task touches nothing of this object on the worker; the answer is applied on the main
    // thread, and only while this object still exists.
    worker_.AddTask([self = this, alive, now, path = path_, mainThread = mainThread_,
                     onDone = std::move(onDone)]() mutable {
      auto result = std::make_shared<std::optional<Values>>();
      auto problem = std::make_shared<std::string>();
      *result = Read(path, *problem);
      mainThread->Post([self, alive, now, result, problem, onDone = std::move(onDone)] {
        if (alive.expired()) return;
        self->Apply(now, std::move(*result), *problem);
        onDone();
      });
    });
  }

  void Apply(double now, std::optional<Values> result, const std::string& problem) {
    if (result) {
      fetched_ = std::move(*result);
      fetchedAt_ = now;
      status_ = FetchStatus::Success;
    } else {
      engine::Log::Warning("Remote values unavailable: {}", problem);
      status_ = FetchStatus::Failure;
    }
  }

  void FetchAndActivate(std::function<void(bool)> onDone) override {
    Fetch(0, [this, onDone = std::move(onDone)] {
      if (status_ != FetchStatus::Success) return onDone(false);
      onDone(ActivateNow());
    });
  }

  void Activate(std::function<void(bool)> onDone) override {
    const bool changed = ActivateNow();
    Post([onDone = std::move(onDone), changed] { onDone(changed); });
  }

  FetchStatus lastFetchStatus() const override { return status_; }
  Values AllValues() const override { return active_; }

 private:
  bool ActivateNow() {
    if (!fetched_) return false;
    const bool changed = *fetched_ != active_;
    active_ = *fetched_;
    return changed;
  }

  void Post(std::function<void()> task) {
    std::weak_ptr<int> alive = alive_;
    mainThread_->Post([alive, task = std::move(task)] {
      if (!alive.expired()) task();
    });
  }

  // Worker thread. The file holds one JSON object; each member is a key, its value the string
  // value (other JSON values are taken as their JSON text).
  static std::optional<Values> Read(const std::filesystem::path& path, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      problem = "no remote values file " + path.string();
      return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
      const auto json = nlohmann::ordered_json::parse(text.str());
      if (!json.is_object()) {
        problem = path.string() + ": not a JSON object";
        return std::nullopt;
      }
      Values values;
      for (const auto& [key, value] : json.items())
        values.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
      return values;
    } catch (const std::exception& e) {
      problem = path.string() + ": " + e.what();
      return std::nullopt;
    }
  }

  std::filesystem::path path_;
  Worker& worker_;
  std::shared_ptr<MainThreadQueue> mainThread_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::optional<Values> fetched_;
  double fetchedAt_ = 0;
  Values active_;
  FetchStatus status_ = FetchStatus::Pending;
};

// ---------------------------------------------------------------------------------------------

DesktopAnalytics::DesktopAnalytics(DesktopAnalyticsOptions options, std::shared_ptr<MainThreadQueue> mainThread)
    : options_(std::move(options)), mainThread_(std::move(mainThread)) {
  worker_ = std::make_unique<Worker>(options_.databasePath, std::chrono::milliseconds(options_.batchMilliseconds),
                                     mainThread_);
  remote_ = std::make_unique<Remote>(options_.remoteValuesPath, *worker_, mainThread_);
}

DesktopAnalytics::~DesktopAnalytics() {
  // The worker writes what is pending before it stops; the remote side goes first so that no
  // file read it queued can reach it afterwards.
  remote_.reset();
  worker_.reset();
}

std::shared_ptr<DesktopAnalytics> DesktopAnalytics::Install(engine::Engine& engine,
                                                            const std::string& remoteValuesPath) {
  DesktopAnalyticsOptions options;
  options.databasePath = engine.storage().FullPath(kDatabaseFile);
  if (!remoteValuesPath.empty()) {
    options.remoteValuesPath = remoteValuesPath;
  } else if (const char* fromEnvironment = std::getenv(kRemoteValuesVariable); fromEnvironment && *fromEnvironment) {
    options.remoteValuesPath = fromEnvironment;
  } else {
    options.remoteValuesPath = engine.storage().FullPath(kRemoteValuesFile);
  }
  auto service = std::make_shared<DesktopAnalytics>(std::move(options), MainThreadQueue::ForEngine(engine));
  engine.Provide<Analytics>(service);
  return service;
}

void DesktopAnalytics::CheckDependencies(std::function<void(AnalyticsStatus)> onDone) {
  // Nothing to install on a desktop: the answer comes on the main thread at the next drain.
  mainThread_->Post([onDone = std::move(onDone)] { onDone(AnalyticsStatus::Available); });
}

void DesktopAnalytics::LogEvent(std::string_view name) { LogEvent(name, {}); }

void DesktopAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
  Worker::Record r = worker_->Take();
  r.isEvent = true;
  r.seq = nextSeq_++;
  r.time = NowUnixSeconds();
  r.name.assign(name);
  r.value.clear();
  r.SetParameters(parameters);
  worker_->Add(std::move(r));
}

void DesktopAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
  Worker::Record r = worker_->Take();
  r.isEvent = false;
  r.seq = nextSeq_++;
  r.time = NowUnixSeconds();
  r.name.assign(name);
  r.value.assign(value);
  r.parameterCount = 0;
  worker_->Add(std::move(r));
}

RemoteConfig& DesktopAnalytics::remoteConfig() { return *remote_; }

void DesktopAnalytics::Flush() { worker_->Flush(); }

}  // namespace sdk
