// Remote configuration in the library form of the wrapper: start-up with and without network, the
// cache file, typed getters and the dump.
#include "engine/core/log.h"
#include "game/ads/file_writer.h"
#include "game/analytics/firebase_wrapper.h"
#include "tests/analytics/analytics_fixture.h"

using Tessel::FirebaseWrapper;
using engine::LogLevel;
using sdk::AnalyticsStatus;

namespace {

// The cache file lies in the fixture's own directory, under the name the wrapper looks for.
// fetchedCalls counts the ends of start-up as the game would hear of them; Launch does not reset
// it, so tests with several starts set it back to zero themselves.
class RemoteConfigTest : public AnalyticsFixture {
 protected:
  std::filesystem::path cachePath() const { return dir / FirebaseWrapper::kCacheFileName; }
  // Initialize is left to the test, because the constructor already reads the cache and that state
  // is worth checking on its own. The callback is attached before Initialize, which may call it at
  // once when the service is skipped.
  std::unique_ptr<FirebaseWrapper> Make(std::shared_ptr<Tessel::FileWriter> writer = nullptr) {
    auto w = std::make_unique<FirebaseWrapper>(*eng, std::move(writer), "",
                                              FirebaseWrapper::Form::AnalyticsAndRemoteConfig);
    w->OnRemoteConfigFetched = [this] { ++fetchedCalls; };
    return w;
  }
  // Takes just the items array and puts the rest of the file's form around it. It must run before
  // Make, since the cache is read there.
  void WriteCache(const std::string& itemsJson) {
    WriteFile(cachePath(), R"({"overrideEnabled": false, "items": )" + itemsJson + "}");
  }
  int fetchedCalls = 0;
};

TEST_F(RemoteConfigTest, FirstStartWithoutNetworkUsesTheDefaults) {
  engine::LogCapture log;
  auto w = Make();
  EXPECT_EQ(w->remoteConfigCachePath(), cachePath().string());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, cachePath().string())) << "no cache yet";
  EXPECT_TRUE(w->RemoteConfigInitializing());
  EXPECT_FALSE(w->RemoteConfigReady());
  w->Initialize(true);
  w->SetUserProperty({{"k", "v"}});
  service->CompleteDependencyCheck(AnalyticsStatus::Available);
  // Unlike the analytics-only form, an available service and given properties are not enough here:
  // the queue is held until the fetch has ended, well or badly.
  EXPECT_TRUE(service->calls.empty()) << "analytics waits for the fetch";
  EXPECT_TRUE(w->AnalyticsInitializing()) << "events keep queueing during the fetch";
  w->AddEvent(std::optional<std::string>("during_fetch"), {});
  ASSERT_EQ(service->remote.fetchExpiries, std::vector<double>{0.0}) << "a forced fetch asks with zero expiry";
  // A failed fetch still finishes start-up. The callback runs, analytics opens and the queue
  // leaves in order, with the event added during the fetch behind app_open.
  ASSERT_TRUE(service->remote.CompleteFetch(false));
  EXPECT_TRUE(log.Contains("FirebaseRemoteConfig Fetched: time=0 status=Failure"));
  EXPECT_EQ(fetchedCalls, 1);
  EXPECT_FALSE(w->RemoteConfigInitializing());
  EXPECT_TRUE(w->AnalyticsReady());
  EXPECT_EQ(Calls(), (std::vector<std::string>{"property k=v", "event app_open(arg=0)", "event during_fetch"}));
  // With neither cache nor fetched values the getters must hand back the caller's default, so each
  // default here differs from the type's zero value.
  EXPECT_TRUE(w->GetConfigBool("flag", true));
  EXPECT_EQ(w->GetConfigInt("count", 7), 7);
  EXPECT_EQ(w->GetConfigFloat("rate", 0.5f), 0.5f);
  EXPECT_EQ(w->GetConfigString("name", "dflt"), "dflt");
  EXPECT_FALSE(std::filesystem::exists(cachePath())) << "nothing fetched, nothing cached";
}

// The cache is the source of the values, so no service or fetch is involved. What matters is the
// difference between a missing key, which gives the default, and a text that does not parse, which
// is handled differently for booleans and for numbers.
TEST_F(RemoteConfigTest, TypedGettersReadTheirText) {
  WriteCache(R"([{"key": "upper", "stringValue": "TRUE"}, {"key": "no", "stringValue": "False"},
                 {"key": "yes", "stringValue": "yes"}, {"key": "int", "stringValue": " -42 "},
                 {"key": "word", "stringValue": "abc"}, {"key": "wide", "stringValue": "4294967297"},
                 {"key": "huge", "stringValue": "9223372036854775808"}, {"key": "real", "stringValue": "1.5"},
                 {"key": "comma", "stringValue": "1,5"}, {"key": "exp", "stringValue": "-2.5e2"},
                 {"key": "text", "stringValue": "hello"}])");
  auto w = Make();
  EXPECT_TRUE(w->RemoteConfigReady());
  EXPECT_FALSE(w->RemoteConfigInitializing());

  struct BoolCase {
    const char* key;
    // The first two are the results with a default of true and of false. When they differ, the
    // text was not used. The last is what GetConfig returns.
    bool withTrueDefault, withFalseDefault, exists;
  };
  // True and false are accepted in any of the cases tried. Any other text here, "yes" and " -42 "
  // included, behaves like a missing key: the default comes back and GetConfig returns false.
  for (const BoolCase& c : {BoolCase{"upper", true, true, true}, BoolCase{"no", false, false, true},
                            BoolCase{"yes", true, false, false}, BoolCase{"missing", true, false, false},
                            BoolCase{"int", true, false, false}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(w->GetConfigBool(c.key, true), c.withTrueDefault);
    EXPECT_EQ(w->GetConfigBool(c.key, false), c.withFalseDefault);
    bool v = false;
    EXPECT_EQ(w->GetConfig(c.key, v), c.exists);
  }
  struct IntCase {
    const char* key;
    std::int32_t value;
  };
  // Spaces around the number are ignored. The wide value is 2^32 + 1 and keeps its low 32 bits,
  // giving 1, whereas 2^63 does not fit 64 signed bits and gives 0. "1.5" is not cut down to 1 but
  // counts as no integer, so 0. Only the missing key yields 77.
  for (const IntCase& c : {IntCase{"int", -42}, IntCase{"word", 0}, IntCase{"wide", 1}, IntCase{"huge", 0},
                           IntCase{"real", 0}, IntCase{"missing", 77}}) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(w->GetConfigInt(c.key, 77), c.value);
  }
  std::int32_t i = 5;
  EXPECT_TRUE(w->GetConfig("word", i)) << "the key exists even though it is no number";
  EXPECT_EQ(i, 0);
  // As with integers, an existing key with unreadable text gives 0 rather than the default of 9.
  // The exponent form is read: -2.5e2 is -250.
  EXPECT_FLOAT_EQ(w->GetConfigFloat("real", 9), 1.5f);
  EXPECT_FLOAT_EQ(w->GetConfigFloat("exp", 9), -250.0f);
  EXPECT_FLOAT_EQ(w->GetConfigFloat("comma", 9), 0.0f) << "the point is the decimal separator";
  EXPECT_FLOAT_EQ(w->GetConfigFloat("word", 9), 0.0f);
  EXPECT_FLOAT_EQ(w->GetConfigFloat("missing", 9), 9.0f);
  EXPECT_EQ(w->GetConfigString("text", "d"), "hello");
  EXPECT_EQ(w->GetConfigString("missing", "d"), "d");
}

TEST_F(RemoteConfigTest, LongValuesAreDumpedAs32CharactersAndAnEllipsis) {
  // Ten digits, 26 letters and four capitals: eight characters over the limit. The 32-character
  // prefix sits exactly on it and must appear without an ellipsis.
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  const std::string thirtyTwo = forty.substr(0, 32);
  WriteCache(R"([{"key": "long", "stringValue": ")" + forty + R"("}, {"key": "fits", "stringValue": ")" + thirtyTwo +
             R"("}])");
  engine::LogCapture log;
  auto w = Make();
  const std::string dump = "[Fireabse.RemoteConfig]\n\tlong = " + thirtyTwo + "...\n\tfits = " + thirtyTwo + "\n";
  EXPECT_EQ(w->DumpConfig(), dump);
  EXPECT_TRUE(log.Contains(LogLevel::Info, dump));
  EXPECT_EQ(w->GetConfigString("long", ""), forty) << "the dump cuts, the value does not";
}

TEST_F(RemoteConfigTest, ASuccessfulFetchIsCachedAndUsedAtTheNextStartBeforeAnyFetch) {
  // A forced start fetches and activates in two steps, each answered by the test; the other kind
  // does both in one, so no activation is left pending. Both must end with the same cache file.
  for (bool forced : {true, false}) {
    SCOPED_TRACE(forced ? "fetch, then activate" : "fetch and activate");
    Launch();
    // Without this the second round would load the file written by the first and prove nothing
    // about its own fetch.
    std::filesystem::remove(cachePath());
    fetchedCalls = 0;
    auto writer = std::make_shared<Tessel::FileWriter>();
    {
      auto w = Make(writer);
      w->Initialize(forced);
      service->CompleteDependencyCheck(AnalyticsStatus::Available);
      ASSERT_TRUE(service->remote.CompleteFetch(true, {{"speed", "12"}, {"mode", "fast"}, {"speed", "13"}}));
      EXPECT_EQ(service->remote.activatePending(), forced);
      if (forced) {
        // Until the activation completes the new values are not in force, so the callback must
        // wait for it.
        EXPECT_EQ(fetchedCalls, 0) << "not over before the activation";
        ASSERT_TRUE(service->remote.CompleteActivate());
      }
      EXPECT_EQ(fetchedCalls, 1);
      EXPECT_TRUE(w->RemoteConfigReady());
      EXPECT_FALSE(w->RemoteConfigInitializing());
      EXPECT_EQ(w->GetConfigInt("speed", 0), 13) << "a repeated key keeps the last value";
    }
    // The cache goes through the writer, so the file may be read only after pending writes are
    // finished.
    writer->Flush();
    // The file is compared to the letter, indentation included. The repeated key is written once,
    // in its first place but with its last value: speed = 13, then mode.
    EXPECT_EQ(ReadFile(cachePath()),
              "{\n"
              "    \"overrideEnabled\": false,\n"
              "    \"items\": [\n"
              "        {\n"
              "            \"key\": \"speed\",\n"
              "            \"stringValue\": \"13\"\n"
              "        },\n"
              "        {\n"
              "            \"key\": \"mode\",\n"
              "            \"stringValue\": \"fast\"\n"
              "        }\n"
              "    ]\n"
              "}");

    Launch();  // the next start: the cache is there before the service says anything
    fetchedCalls = 0;
    // No writer is passed, because reading the cache does not need one.
    auto next = Make();
    EXPECT_TRUE(next->RemoteConfigReady());
    EXPECT_FALSE(next->RemoteConfigInitializing());
    EXPECT_EQ(next->GetConfigString("mode", ""), "fast");
    next->Initialize(forced);
    service->CompleteDependencyCheck(AnalyticsStatus::Available);
    // The failed fetch must neither clear the loaded values nor swallow the callback: it still
    // comes once, as after a success.
    service->remote.CompleteFetch(false);
    EXPECT_EQ(next->GetConfigInt("speed", 0), 13) << "a failed fetch keeps the cached values";
    EXPECT_EQ(fetchedCalls, 1);
  }
}

TEST_F(RemoteConfigTest, ACacheThatRepeatsAKeyLoadsWithTheLastValueAndAWarning) {
  // The same rule as for fetched values: "a" stays in first place and ends as 3, but a file that
  // repeats a key also earns a warning that quotes it.
  WriteCache(R"([{"key": "a", "stringValue": "1"}, {"key": "b", "stringValue": "2"}, {"key": "a", "stringValue": "3"}])");
  engine::LogCapture log;
  auto w = Make();
  EXPECT_TRUE(w->RemoteConfigReady());
  EXPECT_EQ(w->GetConfigInt("a", 0), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"a\""));
  EXPECT_EQ(w->DumpConfig(), "[Fireabse.RemoteConfig]\n\ta = 3\n\tb = 2\n") << "the key keeps its first place";
}

TEST_F(RemoteConfigTest, ABadCacheIsLoggedAndIgnored) {
  // Three ways to be wrong: text that is no JSON, valid JSON of the wrong top-level type, and an
  // item whose key is a number. Each gives one error and leaves the wrapper as if there were no
  // cache, still waiting for a fetch.
  for (const std::string& text : {std::string("{not json"), std::string("[1, 2]"),
                                  std::string(R"({"items": [{"key": 5, "stringValue": "x"}]})")}) {
    SCOPED_TRACE(text);
    WriteFile(cachePath(), text);
    // A new capture per round, so the count of one error holds for this text alone.
    engine::LogCapture log;
    auto w = Make();
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_FALSE(w->RemoteConfigReady());
    EXPECT_TRUE(w->RemoteConfigInitializing());
  }
}

TEST_F(RemoteConfigTest, StartUpEndsAtOnceWhenTheServiceIsSkippedAndNeverAfterADependencyProblem) {
  Launch(engine::SystemLanguage::ChineseSimplified);
  auto skipped = Make();
  // Nothing is asked of the service here, so Initialize itself ends start-up and calls the
  // callback before it returns.
  skipped->Initialize(true);
  EXPECT_TRUE(skipped->RemoteConfigReady());
  EXPECT_FALSE(skipped->RemoteConfigInitializing());
  EXPECT_EQ(fetchedCalls, 1);

  Launch();
  fetchedCalls = 0;
  auto broken = Make();
  broken->Initialize(true);
  // The check fails before any fetch is begun. Analytics gives up, but the configuration stays in
  // its initialising state and the callback is not called, so a caller that waits for either needs
  // its own way out.
  service->CompleteDependencyCheck(AnalyticsStatus::UpdateRequired);
  EXPECT_TRUE(broken->RemoteConfigInitializing()) << "left set for the rest of the run";
  EXPECT_FALSE(broken->RemoteConfigReady());
  EXPECT_FALSE(broken->AnalyticsInitializing());
  EXPECT_EQ(fetchedCalls, 0);
  EXPECT_TRUE(service->remote.fetchExpiries.empty());
}

TEST_F(RemoteConfigTest, DeletingTheCache) {
  WriteCache("[]");
  auto w = Make();
  // The first deletion goes through a wrapper, the second through the static function, which needs
  // just the storage. The file is written again in between so that the second has something to
  // delete.
  w->DeleteCache();
  EXPECT_FALSE(std::filesystem::exists(cachePath()));
  WriteCache("[]");
  FirebaseWrapper::DeleteCacheDefaultPath(eng->storage());
  EXPECT_FALSE(std::filesystem::exists(cachePath()));
}

}  // namespace
