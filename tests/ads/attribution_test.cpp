// The desktop attribution file: one row per call, readable with plain SQL.
#include <sqlite3.h>

#include "sdk/attribution/desktop_attribution.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

// Checks the SQLite file that the desktop attribution code writes, by running plain SQL against it
// after the calls under test. Rows opens the file read-only, joins the columns of each result row
// with '|' and writes SQL NULL as "NULL", so a whole table compares as a list of strings. An open
// that fails gives an empty list. One test drives DesktopAttribution directly, the other goes
// through the ad manager.
std::vector<std::string> Rows(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  sqlite3_exec(
      db, sql,
      [](void* rows, int n, char** values, char**) {
        std::string line;
        for (int i = 0; i < n; ++i) {
          if (i) line += '|';
          line += values[i] ? values[i] : "NULL";
        }
        static_cast<std::vector<std::string>*>(rows)->push_back(line);
        return 0;
      },
      &out, nullptr);
  sqlite3_close(db);
  return out;
}

TEST_F(AdFixture, DesktopAttributionRecordsEveryCallWithoutTheKey) {
  const std::string path = (dir / "attribution.sqlite").string();
  {
    sdk::DesktopAttribution a(path);
    EXPECT_EQ(a.GetInstance(""), nullptr);
    sdk::AttributionInstance* i = a.GetInstance("SECRET-attribution-key");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(a.GetInstance("SECRET-attribution-key"), i) << "one instance per key";
    i->OptIn();
    i->Connect();
    i->SendEvent("level_10");
    // 6 is stored as given, while 99 comes back as 63 in both tables below.
    i->UpdateConversionValue(6);
    i->UpdateConversionValue(99);
  }
  const std::string fp = sdk::DesktopAttribution::Fingerprint("SECRET-attribution-key");
  // The second GetInstance call with the same key adds no row, so the list holds a single
  // get_instance row. The instance column carries the fingerprint in place of the key.
  EXPECT_EQ(Rows(path, "SELECT instance, call, event_name, value FROM attribution_calls ORDER BY id"),
            (std::vector<std::string>{fp + "|get_instance|NULL|NULL", fp + "|opt_in|NULL|NULL", fp + "|connect|NULL|NULL",
                                      fp + "|event|level_10|NULL", fp + "|conversion_value|NULL|6",
                                      fp + "|conversion_value|NULL|63"}));
  EXPECT_EQ(Rows(path, "SELECT value FROM conversion_values ORDER BY id"), (std::vector<std::string>{"6", "63"}));
  // In LIKE each '_' stands for exactly one character, so this checks the shape of the timestamp
  // in all six rows, not its digits.
  EXPECT_EQ(Rows(path, "SELECT COUNT(*) FROM attribution_calls WHERE time_utc LIKE '____-__-__T__:__:__.___Z'"),
            (std::vector<std::string>{"6"}));
}

TEST_F(AdFixture, WithoutAnAttributionServiceTheManagerWritesTheDesktopFile) {
  // The null service has to be in place before Create, so that the manager finds none and falls
  // back to the file.
  eng->Provide<sdk::AttributionService>(std::shared_ptr<sdk::AttributionService>());
  WriteKeys();
  Create();
  mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
  ad->StartAd(0);
  ad->OnAdComplete(false);
  ad->OnApplicationResume();
  // IFNULL turns a missing value into empty text, so such rows end in a bare '|' here and not in
  // "NULL".
  EXPECT_EQ(Rows((dir / "attribution.sqlite").string(), "SELECT call, IFNULL(value, '') FROM attribution_calls ORDER BY id"),
            (std::vector<std::string>{"get_instance|", "connect|", "conversion_value|1", "connect|"}));
}

}  // namespace
}  // namespace adtest
