// Game analytics: the sixteen parameters, the loading routine and the user property, the events
// queued before analytics is ready.
#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/analytics/firebase_manager.h"
#include "game/data/data.h"
#include "game/data/date_time_util.h"
#include "tests/analytics/analytics_fixture.h"

using sdk::AnalyticsStatus;

namespace {

// Tests the manager that turns game progress into analytics events, against a service whose
// readiness the test controls. Start runs the loading routine; CompleteDependencyCheck plays the
// service's answer, and the next frame lets the routine carry on. Events reported before that are
// held and go out after the user property and app_open. The two lists here are the expected
// parameter names and types, matched by index with what was sent.
const std::vector<std::string> kNames = {"os", "install_version", "level", "loop_level", "total_start_level",
                                         "total_clear_level", "total_fail_level", "total_start_ad", "total_end_ad",
                                         "play_time", "total_days", "gdpr_accepted", "test0", "test1", "test2", "test3"};
// Runs parallel to kNames: true stands for text, false for an integer. A new parameter needs an
// entry in both lists, and the fixed 16 and the indexes into p below have to follow.
const std::vector<bool> kIsString = {true, true, false, false, false, false, false, false,
                                     false, false, false, false, true, true, true, true};

class FirebaseManagerTest : public AnalyticsFixture {
 protected:
  // The manager as start-up makes it: constructed, loading on the engine's routine runner.
  std::unique_ptr<FirebaseManager> Start() {
    // The caller owns the manager while the engine runs its routine, so the returned pointer has
    // to be kept for as long as frames are run.
    auto m = std::make_unique<FirebaseManager>(*eng);
    host = eng->scene().CreateGameObject("host")->AddComponent<RoutineHost>();
    host->StartCoroutine(m->CoLoad());
    return m;
  }
  RoutineHost* host = nullptr;
};

TEST_F(FirebaseManagerTest, EveryGameEventCarriesTheSixteenParametersInOrder) {
  for (const std::string& group : UserData::test0List) {
    SCOPED_TRACE(group);
    // A new engine and service for each group, so the event list starts empty and the indexes
    // below hold.
    Launch();
    Data data;
    data.user.test0 = group;
    data.user.level = 4;
    data.user.totalStartLevel = 7;
    data.user.totalClearLevel = 5;
    data.user.totalFailLevel = 2;
    data.user.totalStartAd = 3;
    data.user.totalEndAd = 1;
    data.user.loopLevel = 9;
    data.user.gdprAccepted = true;
    // Longer than the limit on text values: of these 150 characters 99 are expected to arrive.
    data.user.test2 = std::string(150, 'z');
    auto m = Start();
    service->CompleteDependencyCheck(AnalyticsStatus::Available);
    // The answer alone does not finish loading; the routine picks it up in this frame, and from
    // then on events go straight out.
    Frames(1);
    m->StartLevel(data);
    m->ClearLevel(data);
    m->FailLevel(data);
    m->StartAd(data);
    m->StartReward(data);
    const auto events = service->events();
    // One app_open and the five calls above. Stops here on a mismatch, because the loop indexes
    // the list.
    ASSERT_EQ(events.size(), 6u);
    const std::vector<std::string> names = {"ts_start_level", "ts_clear_level", "ts_fail_level", "ts_start_ad",
                                            "ts_start_reward"};
    for (size_t e = 0; e < names.size(); ++e) {
      const auto& ev = events[e + 1];  // after the app-open event
      EXPECT_EQ(ev.name, names[e]);
      ASSERT_EQ(ev.parameters.size(), 16u) << ev.name;
      for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(ev.parameters[i].name, kNames[i]) << ev.name << " #" << i;
        EXPECT_EQ(ev.parameters[i].isString, kIsString[i]) << ev.name << " " << kNames[i];
      }
      const auto& p = ev.parameters;
      EXPECT_EQ(p[0].stringValue, "ANDROID");
      EXPECT_EQ(p[1].stringValue, TIDEFIRE_VERSION);
      // Indexes 9 and 10, play time and days, depend on the clock and have a test of their own.
      // The last entry is the consent flag, sent as 1 for true.
      EXPECT_EQ((std::vector<std::int64_t>{p[2].intValue, p[3].intValue, p[4].intValue, p[5].intValue, p[6].intValue,
                                          p[7].intValue, p[8].intValue, p[11].intValue}),
                (std::vector<std::int64_t>{4, 9, 7, 5, 2, 3, 1, 1}));
      EXPECT_EQ(p[12].stringValue, group);
      EXPECT_EQ(p[13].stringValue, "") << "absent text is sent empty";
      EXPECT_EQ(p[14].stringValue, std::string(99, 'z'));
    }
  }
}

TEST_F(FirebaseManagerTest, PlayTimeAndDaysSinceInstallAreTruncated) {
  Data data;
  const auto now = std::chrono::system_clock::now();
  struct Case {
    double playTime;
    double hoursSinceInstall;
    std::int64_t playTimeSent;
    std::int64_t daysSent;
  };
  // 36 hours are 1.5 days and give 1, 23.9 hours give 0, and 48.5 hours are just over 2 days and
  // give 2. Rounding would turn the 59.9 seconds into 60.
  for (const Case& c : {Case{59.9, 36, 59, 1}, Case{0.4, 23.9, 0, 0}, Case{3600, 48.5, 3600, 2}}) {
    SCOPED_TRACE(c.playTime);
    data.user.totalPlayTime = c.playTime;
    // Built from the same now that is handed to GetParam, so the age is exactly the hours of the
    // case; a second look at the clock would add a little.
    data.user.installTime = DateTimeUtil::ToUnixTime(now) - c.hoursSinceInstall * 3600;
    data.user.gdprAccepted = false;
    const auto params = FirebaseManager::GetParam(data, now);
    ASSERT_EQ(params.size(), 16u);
    EXPECT_EQ(params[9].intValue, c.playTimeSent);
    EXPECT_EQ(params[10].intValue, c.daysSent);
    EXPECT_EQ(params[11].intValue, 0);
  }
}

TEST_F(FirebaseManagerTest, ALevelStartedBeforeReadinessIsSentAfterAppOpenAndTheUserProperty) {
  Data data;
  data.user.totalStartLevel = 1;
  auto m = Start();
  m->StartLevel(data);
  data.user.totalStartLevel = 5;  // the event keeps the counters of its moment
  Frames(3);
  // Frames alone do not end the loading; it needs the answer to the dependency check.
  EXPECT_TRUE(m->_loading());
  EXPECT_TRUE(service->calls.empty());
  service->CompleteDependencyCheck(AnalyticsStatus::Available);
  EXPECT_TRUE(service->calls.empty()) << "the user property comes from the loading routine";
  Frames(1);
  EXPECT_FALSE(m->_loading());
  EXPECT_EQ(eng->routines().runningCount(), 0u) << "the loading routine ended";
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "property ts_user_property=ts_user_property");
  // Searching backwards from position 0 can match only at the very start, so this tests the prefix
  // and leaves the value of arg open.
  EXPECT_EQ(calls[1].rfind("event app_open(arg=", 0), 0u) << calls[1];
  ASSERT_EQ(service->calls[2].name, "ts_start_level");
  // Index 4 is total_start_level. The 1 shows that the parameters were taken when StartLevel was
  // called, before the counter was changed to 5.
  EXPECT_EQ(service->calls[2].parameters[4].intValue, 1);
}

TEST_F(FirebaseManagerTest, WhenAnalyticsNeverStartsTheRoutineWaitsAndNothingIsSent) {
  // The language is set by launching again, before the manager is made; the rest of the test
  // depends on it.
  Launch(engine::SystemLanguage::ChineseSimplified);
  Data data;
  auto m = Start();
  m->StartLevel(data);
  Frames(10);
  EXPECT_TRUE(m->_loading());
  // The routine is still waiting: it neither gave up nor ended.
  EXPECT_EQ(eng->routines().runningCount(), 1u);
  EXPECT_TRUE(service->calls.empty());
  // With this language the manager does not even ask for the dependency check, so no answer can
  // arrive and the queued level start stays unsent.
  EXPECT_EQ(service->checkCalls, 0);
}

}  // namespace
