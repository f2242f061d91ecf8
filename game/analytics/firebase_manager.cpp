/*
 * Turns the game's user data into a fixed list of analytics parameters and passes it to the
 * Firebase wrapper with an event name. The level, ad and reward methods differ only in their event
 * name and log line: each goes through Send, which refills the shared `_parameters` and sends
 * them. Error and notification events skip that list and pass only their own values. CoLoad waits
 * for analytics to become ready before setting a user property.
 */
#include "game/analytics/firebase_manager.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ads/file_writer.h"
#include "game/data/data.h"

namespace {

// Truncation toward zero, kept inside the 32-bit range.
std::int32_t TruncateToInt(double value) {
  // NaN must leave here: both comparisons below are false for it, so it would pass the clamp and
  // reach the cast, which is undefined for it.
  if (!(value == value)) return 0;  // NaN
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  // Clamping comes before the cast because converting an out-of-range double is undefined: 3e9
  // gives 2147483647, and -1.9 gives -1.
  return static_cast<std::int32_t>(std::trunc(value < lo ? lo : (value > hi ? hi : value)));
}

}  // namespace

// `_fileWriter` must be declared before `_firebaseWrapper`, since members are initialised in
// declaration order and the wrapper is built from it.
FirebaseManager::FirebaseManager(engine::Engine& engine)
    : _fileWriter(std::make_shared<Tessel::FileWriter>()),
      _firebaseWrapper(std::make_unique<Tessel::FirebaseWrapper>(
          engine, _fileWriter, Tessel::FirebaseWrapper::MakeDefaultCachePath(engine.storage()))) {
  // Room reserved once is reused by the later assign calls, so filling these with short strings
  // need not allocate on each event.
  for (sdk::AnalyticsParameter& p : _parameters) {
    p.name.reserve(32);
    p.stringValue.reserve(32);
  }
  _firebaseWrapper->Initialize(true);
}

FirebaseManager::~FirebaseManager() = default;

bool FirebaseManager::_loading() const {
  return _firebaseWrapper->AnalyticsInitializing() || !_firebaseWrapper->AnalyticsReady();
}

engine::Routine FirebaseManager::CoLoad() {
  co_await engine::RoutineName{"FirebaseManager.CoLoad"};
  while (_loading()) co_yield nullptr;
  SetUserProperty({{"ts_user_property", "ts_user_property"}});
}

void FirebaseManager::SetUserProperty(Tessel::FirebaseWrapper::Pairs pairs) {
  _firebaseWrapper->SetUserProperty(std::move(pairs));
}

std::vector<FirebaseManager::Param> FirebaseManager::GetParam(const Data& data) {
  return GetParam(data, std::chrono::system_clock::now());
}

// Fills a local array, so `_parameters` is left alone.
std::vector<FirebaseManager::Param> FirebaseManager::GetParam(const Data& data, DateTimeUtil::DateTime nowUtc) {
  std::array<sdk::AnalyticsParameter, kParameterCount> written;
  WriteParameters(data, nowUtc, written);
  std::vector<Param> params;
  params.reserve(kParameterCount);
  for (const sdk::AnalyticsParameter& p : written) {
    if (p.isString) params.emplace_back(p.name, std::optional<std::string>(p.stringValue));
    else params.emplace_back(p.name, static_cast<std::int32_t>(p.intValue));
  }
  return params;
}

// Sixteen entries are written below and `next` is not checked against the size, so kParameterCount
// has to change together with the list. Each writer sets every field, because the array may still
// hold the previous event.
void FirebaseManager::WriteParameters(const Data& data, DateTimeUtil::DateTime nowUtc,
                                      std::array<sdk::AnalyticsParameter, kParameterCount>& out) {
  const UserData& user = data.user;
  // Whole 24-hour periods since installation, not calendar days: 36 hours is 129600 / 86400 = 1.5,
  // sent as 1.
  const double days =
      std::chrono::duration<double>(nowUtc - DateTimeUtil::ToDateTime(user.installTime)).count() / 86400.0;
  std::size_t next = 0;
  auto text = [&](const char* name, std::string_view value) {
    sdk::AnalyticsParameter& p = out[next++];
    p.name.assign(name);
    p.isString = true;
    // substr counts bytes, so the cut-off is taken as a byte length from Utf16CutBytes.
    p.stringValue.assign(value.substr(0, Tessel::Utf16CutBytes(value, Tessel::FirebaseWrapper::kMaxStringLength)));
    p.intValue = 0;
  };
  auto number = [&](const char* name, std::int32_t value) {
    sdk::AnalyticsParameter& p = out[next++];
    p.name.assign(name);
    p.isString = false;
    p.stringValue.clear();
    p.intValue = value;
  };
  text("os", user.os);
  text("install_version", user.installVersion);
  number("level", user.level);
  number("loop_level", user.loopLevel);
  number("total_start_level", user.totalStartLevel);
  number("total_clear_level", user.totalClearLevel);
  number("total_fail_level", user.totalFailLevel);
  number("total_start_ad", user.totalStartAd);
  number("total_end_ad", user.totalEndAd);
  number("play_time", TruncateToInt(user.totalPlayTime));
  number("total_days", TruncateToInt(days));
  number("gdpr_accepted", user.gdprAccepted ? 1 : 0);
  text("test0", user.test0);
  text("test1", user.test1);
  text("test2", user.test2);
  text("test3", user.test3);
}

// Sends share `_parameters`, so two must not run at once on different threads.
void FirebaseManager::Send(const char* logLine, const char* eventName, const Data& data) {
  engine::Log::Info(logLine);
  WriteParameters(data, std::chrono::system_clock::now(), _parameters);
  _firebaseWrapper->SendEvent(eventName, _parameters);
}

void FirebaseManager::StartLevel(const Data& data) { Send("[FirebaseManager.StartLevel]", "ts_start_level", data); }
void FirebaseManager::ClearLevel(const Data& data) { Send("[FirebaseManager.ClearLevel]", "ts_clear_level", data); }
void FirebaseManager::FailLevel(const Data& data) { Send("[FirebaseManager.FailLevel]", "ts_fail_level", data); }
void FirebaseManager::StartAd(const Data& data) { Send("[FirebaseManager.StartAd]", "ts_start_ad", data); }
void FirebaseManager::EndAd(const Data& data) { Send("[FirebaseManager.EndAd]", "ts_end_ad", data); }
void FirebaseManager::StartReward(const Data& data) {
  Send("[FirebaseManager.StartReward]", "ts_start_reward", data);
}
void FirebaseManager::EndReward(const Data& data) { Send("[FirebaseManager.EndReward]", "ts_end_reward", data); }

void FirebaseManager::ErrorLog(const std::string& name, const std::string& errorCode) {
  _firebaseWrapper->AddEvent(std::optional<std::string>("ts_error"), {Param("名前", name), Param("code", errorCode)});
}

void FirebaseManager::SendNotification(const std::string& messageId) {
  _firebaseWrapper->AddEvent(std::optional<std::string>("ts_send_notification"), {Param("messageId", messageId)});
}

void FirebaseManager::OpenNotification(const std::string& messageId) {
  _firebaseWrapper->AddEvent(std::optional<std::string>("ts_open_notification"), {Param("messageId", messageId)});
}
