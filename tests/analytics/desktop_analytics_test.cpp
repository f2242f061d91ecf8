// The desktop service: what reaches the SQLite file, and the JSON file playing the remote side.
#include <sqlite3.h>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/analytics/firebase_manager.h"
#include "game/data/data.h"
#include "sdk/analytics/desktop_analytics.h"
#include "tests/analytics/analytics_fixture.h"

namespace {

// Tests the desktop analytics service by what it leaves on disk: events and properties go in
// through its interface, and Query reads the SQLite file back over a connection of its own. Flush
// comes before the queries so that what was logged has reached the file. For remote values a JSON
// file plays the server: Flush lets a fetch finish, and its callback then waits until the
// main-thread queue is drained or a frame runs.
class DesktopAnalyticsTest : public AnalyticsFixture {
 protected:
  // Rows of a query, each row's columns joined with "|" (NULL as "NULL").
  std::vector<std::string> Query(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // Opened read-only, so a missing database is an error here and is not created as an empty
    // file.
    if (sqlite3_open_v2((dir / sdk::DesktopAnalytics::kDatabaseFile).string().c_str(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open the database";
      // SQLite can hand out a handle even when opening fails, so it is closed on this path too;
      // closing a null handle does nothing.
      sqlite3_close(db);
      return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db);
    } else {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
          if (i) row += "|";
          const unsigned char* t = sqlite3_column_text(stmt, i);
          // An SQL NULL comes back as a null pointer and an empty text as a pointer to "", so the
          // two stay distinct in the row.
          row += t ? reinterpret_cast<const char*>(t) : "NULL";
        }
        rows.push_back(row);
      }
    }
    // The statement has to go before the connection, because sqlite3_close refuses while one is
    // open. After a failed prepare stmt is still null, which finalize accepts.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  }
};

TEST_F(DesktopAnalyticsTest, TheDatabaseHoldsEventsWithTheirParametersInOrderAfterAFlush) {
  auto desktop = sdk::DesktopAnalytics::Install(*eng);
  // Install takes the place of the scripted service that Launch provided, so code asking the
  // engine for analytics now gets this one.
  ASSERT_EQ(eng->Get<sdk::Analytics>(), desktop.get());
  desktop->SetUserProperty("group", "A");
  desktop->LogEvent("bare");
  // Chosen for the edges: a quote, which the timeline view doubles, a number beyond 32 bits, and
  // an empty text that must not turn into NULL.
  const std::vector<sdk::AnalyticsParameter> params = {sdk::AnalyticsParameter::String("s", "it's"),
                                                       sdk::AnalyticsParameter::Integer("big", 5000000000LL),
                                                       sdk::AnalyticsParameter::String("empty", "")};
  desktop->LogEvent("with", params);
  desktop->Flush();
  EXPECT_EQ(Query("SELECT kind, name, detail FROM timeline"),
            (std::vector<std::string>{"user_property|group|A", "event|bare|NULL",
                                      "event|with|s='it''s', big=5000000000, empty=''"}));
  // A parameter fills either string_value or int_value and leaves the other NULL; positions count
  // from 0 in the order given.
  EXPECT_EQ(Query("SELECT p.position, p.name, p.string_value, p.int_value FROM event_parameters p "
                  "JOIN events e ON e.id = p.event_id WHERE e.name = 'with' ORDER BY p.position"),
            (std::vector<std::string>{"0|s|it's|NULL", "1|big|NULL|5000000000", "2|empty||NULL"}));

  // Written records are reused for the next ones: each carries only its own parameters.
  const std::vector<sdk::AnalyticsParameter> one = {sdk::AnalyticsParameter::Integer("n", 7)};
  desktop->LogEvent("short", one);
  desktop->SetUserProperty("group", "B");
  desktop->LogEvent("bare again");
  desktop->Flush();
  // The first flush used sequence numbers 1 to 3, as properties and events share one count. The
  // NULL after "bare again" shows that n=7 did not stay behind in a reused record.
  EXPECT_EQ(Query("SELECT kind, name, detail FROM timeline WHERE seq > 3"),
            (std::vector<std::string>{"event|short|n=7", "user_property|group|B", "event|bare again|NULL"}));

  // A second run appends a new session to the same file.
  desktop.reset();
  // Launch destroys the old engine. The test's own reference was dropped first, or the old service
  // would outlive that engine.
  Launch();
  desktop = sdk::DesktopAnalytics::Install(*eng);
  desktop->LogEvent("again");
  desktop->Flush();
  // The sequence starts at 1 again in the new session, so a record is identified by session and
  // sequence together.
  EXPECT_EQ(Query("SELECT session_id, seq, name FROM timeline"),
            (std::vector<std::string>{"1|1|group", "1|2|bare", "1|3|with", "1|4|short", "1|5|group", "1|6|bare again",
                                      "2|1|again"}));
}

TEST_F(DesktopAnalyticsTest, GameEventsReachTheDatabaseAfterAppOpenAndTheUserProperty) {
  auto desktop = sdk::DesktopAnalytics::Install(*eng);
  Data data;
  data.user.totalStartLevel = 1;
  FirebaseManager manager(*eng);
  eng->scene().CreateGameObject("host")->AddComponent<RoutineHost>()->StartCoroutine(manager.CoLoad());
  manager.StartLevel(data);  // before the service answered: queued
  Frames(2);                 // the answer arrives at the next frame start; the routine sets the property
  EXPECT_FALSE(manager._loading());
  data.user.totalClearLevel = 1;
  manager.ClearLevel(data);
  desktop->Flush();
  // The level start was reported first but stands third: it was held back until the property and
  // app_open had gone out.
  EXPECT_EQ(Query("SELECT kind, name FROM timeline"),
            (std::vector<std::string>{"user_property|ts_user_property", "event|app_open", "event|ts_start_level",
                                      "event|ts_clear_level"}));
  // The inner query sorts by position before the outer one joins the names into a single row.
  const auto rows = Query(
      "SELECT group_concat(name, ',') FROM (SELECT p.name FROM event_parameters p JOIN events e ON e.id = p.event_id "
      "WHERE e.name = 'ts_clear_level' ORDER BY p.position)");
  EXPECT_EQ(rows, std::vector<std::string>{"os,install_version,level,loop_level,total_start_level,total_clear_level,"
                                           "total_fail_level,total_start_ad,total_end_ad,play_time,total_days,"
                                           "gdpr_accepted,test0,test1,test2,test3"});
}

TEST_F(DesktopAnalyticsTest, TheRemoteValuesFilePlaysTheRemoteService) {
  const auto valuesFile = dir / "remote.json";
  auto desktop = sdk::DesktopAnalytics::Install(*eng, valuesFile.string());
  sdk::RemoteConfig& remote = desktop->remoteConfig();
  auto queue = sdk::MainThreadQueue::ForEngine(*eng);
  bool done = false;

  remote.Fetch(0, [&] { done = true; });
  desktop->Flush();
  // Flush has let the fetch finish, yet its callback is still waiting in the queue that Drain
  // empties.
  EXPECT_FALSE(done) << "answers only come on the main thread";
  queue->Drain();
  ASSERT_TRUE(done);
  EXPECT_EQ(remote.lastFetchStatus(), sdk::FetchStatus::Failure) << "no file: a failed fetch";

  // The names are deliberately not in alphabetical order, so file order can be told from sorted
  // order.
  WriteFile(valuesFile, R"({"zeta": "last", "alpha": 3, "on": true})");
  bool activated = false;
  done = false;
  remote.FetchAndActivate([&](bool a) {
    done = true;
    activated = a;
  });
  desktop->Flush();
  queue->Drain();
  ASSERT_TRUE(done);
  // The flag started as false, so true can only have come from the callback.
  EXPECT_TRUE(activated);
  EXPECT_EQ(remote.lastFetchStatus(), sdk::FetchStatus::Success);
  EXPECT_EQ(remote.AllValues(), (std::vector<std::pair<std::string, std::string>>{
                                    {"zeta", "last"}, {"alpha", "3"}, {"on", "true"}}))
      << "in file order, other JSON values as their text";

  // Valid JSON, but an array has no names to map to values, so the fetch counts as failed.
  WriteFile(valuesFile, "[1]");
  remote.Fetch(0, [] {});
  desktop->Flush();
  queue->Drain();
  EXPECT_EQ(remote.lastFetchStatus(), sdk::FetchStatus::Failure);
  EXPECT_EQ(remote.AllValues().size(), 3u) << "the active values stay";
}

}  // namespace
