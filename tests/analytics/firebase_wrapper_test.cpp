// The analytics wrapper: the queue until the service is ready and the user properties exist, the
// language rule, failed starts, and how parameters are recorded and sent.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/analytics/firebase_wrapper.h"
#include "tests/analytics/analytics_fixture.h"

using Tessel::FirebaseWrapper;
using Param = FirebaseWrapper::Param;
using engine::LogLevel;
using sdk::AnalyticsStatus;

namespace {

// A test steers the start from outside: Launch sets up the engine and the recording service, Start
// makes the wrapper, and the test itself then answers the dependency check and hands over the user
// properties. Both are needed before the service receives a call.
class FirebaseWrapperTest : public AnalyticsFixture {
 protected:
  // Initialize is already called here, with no file writer and no Form argument. The check it
  // starts stays unanswered until CompleteDependencyCheck, so whatever a test adds in between
  // lands in the queue. Anything that has to influence the start, such as the language or
  // throwOnCheck, must be set before this call.
  std::unique_ptr<FirebaseWrapper> Start() {
    auto w = std::make_unique<FirebaseWrapper>(*eng, nullptr, "");
    w->Initialize(true);
    return w;
  }
};

TEST_F(FirebaseWrapperTest, QueuedEventsGoOutInOrderOnceReadyAndGivenTheUserProperties) {
  // Either way round, nothing leaves before both conditions hold; then the properties come first.
  for (bool propertiesFirst : {true, false}) {
    SCOPED_TRACE(propertiesFirst ? "properties before the check" : "check before the properties");
    // A new launch per round, so that the calls recorded in the first round do not break the
    // empty-calls expectations of the second.
    Launch();
    Frames(2, 0.25f);  // the app-open event reports the half second since start
    auto w = Start();
    EXPECT_TRUE(w->AnalyticsInitializing());
    w->AddEvent(std::optional<std::string>("first"), {Param("n", 1)});
    w->AddEvent(FirebaseWrapper::EventType::LevelStart, {Param(Param::Type::LevelName, std::string("L1")),
                                                          Param(Param::Type::Index, 3)});
    if (propertiesFirst) {
      w->SetUserProperty({{"k", "v"}, {"k2", "v2"}});
      EXPECT_TRUE(service->calls.empty()) << "not ready yet";
      ASSERT_TRUE(service->CompleteDependencyCheck(AnalyticsStatus::Available));
    } else {
      ASSERT_TRUE(service->CompleteDependencyCheck(AnalyticsStatus::Available));
      EXPECT_TRUE(w->AnalyticsReady());
      EXPECT_TRUE(service->calls.empty()) << "no user properties yet";
      // Three, not two: the start itself queues app_open ahead of the two events added above.
      EXPECT_EQ(w->eventQueue().size(), 3u);
      w->SetUserProperty({{"k", "v"}, {"k2", "v2"}});
    }
    // By now both conditions hold in either round, so this event must come behind the flushed
    // queue rather than overtake it.
    w->AddEvent(std::optional<std::string>("later"), {});
    // The two frames of 0.25 s make arg=500, so the value counts milliseconds. Typed events and
    // parameters appear under their lower-case service names, LevelStart as level_start and
    // LevelName as level_name, while custom names pass through unchanged.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"property k=v", "property k2=v2", "event app_open(arg=500)",
                                                 "event first(n=1)", "event level_start(level_name='L1', index=3)",
                                                 "event later"}));
    EXPECT_FALSE(w->AnalyticsInitializing());
    EXPECT_TRUE(w->eventQueue().empty());
  }
}

TEST_F(FirebaseWrapperTest, ChineseAndSimplifiedChineseSkipEverythingTraditionalRuns) {
  struct Case {
    engine::SystemLanguage language;
    bool runs;
  };
  for (const Case& c : {Case{engine::SystemLanguage::ChineseSimplified, false}, Case{engine::SystemLanguage::Chinese, false},
                        Case{engine::SystemLanguage::ChineseTraditional, true}}) {
    SCOPED_TRACE(static_cast<int>(c.language));
    Launch(c.language);
    // The capture has to exist before Start, because the skip message is logged while the wrapper
    // is being made and initialised.
    engine::LogCapture log;
    auto w = Start();
    EXPECT_EQ(FirebaseWrapper::IsInChina(*eng), !c.runs);
    EXPECT_EQ(log.Contains("FirebaseManager() IsInChina() == true. skip all."), !c.runs);
    // The result is not asserted, since in the skipped cases no check was started and there is
    // nothing to answer.
    service->CompleteDependencyCheck(AnalyticsStatus::Available);
    w->SetUserProperty({{"ts_user_property", "ts_user_property"}});
    w->AddEvent(std::optional<std::string>("ts_start_level"), {Param("level", 1)});
    if (c.runs) {
      EXPECT_EQ(service->checkCalls, 1);
      // One property, the app_open event and ts_start_level make three.
      EXPECT_EQ(Calls().size(), 3u);
    } else {
      EXPECT_EQ(service->checkCalls, 0) << "the service is never started";
      EXPECT_TRUE(service->calls.empty());
      EXPECT_TRUE(w->eventQueue().empty()) << "events are dropped, not kept";
      EXPECT_FALSE(w->AnalyticsInitializing());
    }
  }
}

TEST_F(FirebaseWrapperTest, AFailedStartLogsAndDropsEveryEvent) {
  struct Case {
    const char* why;
    bool throws;
    std::string logged;
  };
  for (const Case& c : {Case{"status Missing", false, "Firebase Dependencies error: Missing"},
                        Case{"the check cannot start", true, "std::runtime_error: no check today"}}) {
    SCOPED_TRACE(c.why);
    Launch();
    // Must be set before Start, which is where the check is begun and the exception raised.
    if (c.throws) service->throwOnCheck = "no check today";
    engine::LogCapture log;
    auto w = Start();
    // With a throw the start is already over when Start returns, so there is no waiting phase to
    // look at. With a bad status the failure arrives later, through the answer to the check.
    if (!c.throws) {
      EXPECT_TRUE(w->AnalyticsInitializing()) << "still waiting for the answer";
      service->CompleteDependencyCheck(AnalyticsStatus::Missing);
      EXPECT_TRUE(log.Contains("FirebaseApp.CheckAndFixDependenciesAsync End: time=0 Status=Missing"));
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
    EXPECT_FALSE(w->AnalyticsInitializing());
    EXPECT_FALSE(w->AnalyticsReady());
    // Properties and a new event after the failure must not reach the service, nor may the event
    // join the queue.
    w->SetUserProperty({{"k", "v"}});
    w->AddEvent(std::optional<std::string>("after"), {});
    EXPECT_TRUE(service->calls.empty());
    EXPECT_LE(w->eventQueue().size(), 1u) << "only the app-open queued before the failure may remain";
  }
}

// The limit counts UTF-16 units although the strings are UTF-8, so the byte length of the result
// depends on the characters: 99 bytes for plain letters, 198 for two-byte ones.
TEST_F(FirebaseWrapperTest, StringParametersAreCutTo99UnitsAndNullIsEmpty) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  std::string sixtyEmoji;
  for (int i = 0; i < 60; ++i) sixtyEmoji += emoji;
  std::string acutes;
  for (int i = 0; i < 150; ++i) acutes += "\xC3\xA9";
  struct Case {
    const char* why;
    std::optional<std::string> value;
    std::string sent;
  };
  const Case cases[] = {
      {"150 characters", std::string(150, 'a'), std::string(99, 'a')},
      {"exactly 99", std::string(99, 'b'), std::string(99, 'b')},
      {"98", std::string(98, 'c'), std::string(98, 'c')},
      {"null", std::nullopt, ""},
      {"two-byte characters count one unit each", acutes, acutes.substr(0, 198)},
      {"a pair of units is never split", sixtyEmoji, sixtyEmoji.substr(0, 49 * 4)},
  };
  auto w = Start();
  service->CompleteDependencyCheck(AnalyticsStatus::Available);
  // An empty set still counts as having given the user properties. Without this call the events
  // below would stay in the queue.
  w->SetUserProperty({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Param custom("p", c.value);
    const Param typed(Param::Type::LevelName, c.value);
    // The cut happens when the parameter is built, through either constructor, so stringValue
    // already holds the text that will be sent.
    for (const Param& p : {custom, typed}) {
      ASSERT_TRUE(p.stringValue.has_value()) << "a string parameter even when null";
      EXPECT_EQ(*p.stringValue, c.sent);
      EXPECT_EQ(p.intValue, 0);
    }
    // Clears app_open in the first round and the previous "e" in later ones, which leaves exactly
    // one call to inspect.
    service->calls.clear();
    w->AddEvent(std::optional<std::string>("e"), {custom});
    ASSERT_EQ(service->calls.size(), 1u);
    ASSERT_EQ(service->calls[0].parameters.size(), 1u);
    EXPECT_TRUE(service->calls[0].parameters[0].isString);
    EXPECT_EQ(service->calls[0].parameters[0].stringValue, c.sent);
  }
}

TEST_F(FirebaseWrapperTest, EmptyParameterArraysAndNamelessEvents) {
  auto w = Start();
  service->CompleteDependencyCheck(AnalyticsStatus::Available);
  w->SetUserProperty({});
  // Drops the app_open call that went out when the properties were given.
  service->calls.clear();
  w->AddEvent(std::optional<std::string>("bare"), {});
  w->AddEvent(FirebaseWrapper::EventType::LevelEnd, {});
  w->AddEvent(std::nullopt, {Param("x", 1)});  // a custom event without a name is not sent
  w->AddErrorEvent("boom");
  // Three calls for four adds, because the nameless one vanishes. AddErrorEvent sends its text as
  // the arg parameter of ts_error.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"event bare", "event level_end", "event ts_error(arg='boom')"}));
  ASSERT_EQ(service->calls.size(), 3u);
  EXPECT_FALSE(service->calls[0].withParameters) << "sent with the form that takes no parameters";
  EXPECT_FALSE(service->calls[1].withParameters);
}

TEST_F(FirebaseWrapperTest, ASecondUserPropertyReplacesAnUnsentOneAndEachRecordGoesOnce) {
  auto w = Start();
  w->SetUserProperty({{"a", "1"}});
  // The whole set is replaced, not merged: a=1 never reaches the service, as the expected calls
  // below show.
  w->SetUserProperty({{"b", "2"}, {"c", "3"}});
  service->CompleteDependencyCheck(AnalyticsStatus::Available);
  // Capturing starts after the first send, so a line about sending properties found here could
  // come only from a second send.
  engine::LogCapture log;
  w->TrySendFirebase();
  w->AddEvent(std::optional<std::string>("e"), {});
  EXPECT_FALSE(log.Contains("[FirebaseManager.UserProperty.Send]")) << "already sent: not again";
  // With the service ready and the queue gone out, a new set is sent at once, and without
  // repeating b and c.
  w->SetUserProperty({{"d", "4"}});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"property b=2", "property c=3", "event app_open(arg=0)", "event e",
                                               "property d=4"}));
  EXPECT_TRUE(log.Contains("[FirebaseManager.UserProperty.Send]\n\td = 4\n"));
}

}  // namespace
