/*
 * Runs interstitial, rewarded and banner advertisements through one wrapper object and a state
 * machine: NotInitialized, Initializing, Idle and, for each show, waiting, playing and back to
 * Idle. Initialize builds the wrapper, StartAd moves to Idle once the SDK is ready, and Update
 * then drives the retry timers, the show watchdog and the held coroutine. The show routines wait
 * for the state to return to Idle, which the wrapper's callbacks or the watchdog bring about.
 * Completed shows are counted in an encrypted statistics file, and the counts give the conversion
 * value reported during the first 24 hours.
 */
#include "game/ads/ad_manager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ads/ad_keys.h"
#include "game/ads/ads_util.h"
#include "game/ads/file_writer.h"
#include "game/ads/hidden_command.h"
#include "game/ads/max_sdk_wrapper.h"
#include "game/ads/max_sdk_wrapper_dummy.h"
#include "game/ads/save_data_path_util.h"
#include "game/data/data.h"
#include "sdk/ads/scripted_ad_mediation.h"
#include "sdk/attribution/desktop_attribution.h"

namespace {

// Key values the scripted start-up SDK is started with; they reach nothing.
constexpr const char* kScriptedSdkKey = "scripted-sdk";

// Times are counted in ticks of 100 nanoseconds, ten million to the second.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks since 0001-01-01
// Set on top of the tick count in the stored time; being the sign bit, it makes the saved number
// negative.
constexpr std::uint64_t kLocalKindBit = 0x8000'0000'0000'0000ull;

std::int64_t ToTicks(std::chrono::system_clock::time_point t) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  return kUnixEpochTicks + ns / 100;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names

const char* AdManager::ToString(StateType s) {
  switch (s) {
    case StateType::NotInitialized: return "NotInitialized";
    case StateType::Initializing: return "Initializing";
    case StateType::Idle: return "Idle";
    case StateType::WaitingInterstitial: return "WaitingInterstitial";
    case StateType::PlayingInterstitial: return "PlayingInterstitial";
    case StateType::WaitingRewarded: return "WaitingRewarded";
    case StateType::PlayingRewarded: return "PlayingRewarded";
  }
  return "NotInitialized";
}

const char* AdManager::ToString(ErrorType e) {
  switch (e) {
    case ErrorType::None: return "None";
    case ErrorType::NotInitiailized: return "NotInitiailized";
    case ErrorType::SdkNotReady: return "SdkNotReady";
    case ErrorType::AlreadyPlaying: return "AlreadyPlaying";
    case ErrorType::NotLoaded: return "NotLoaded";
    case ErrorType::InterstitialDisplayFailed: return "InterstitialDisplayFailed";
    case ErrorType::RewardedDisplayFailed: return "RewardedDisplayFailed";
    case ErrorType::Skipped: return "Skipped";
    case ErrorType::Timeout: return "Timeout";
    case ErrorType::Unknown: return "Unknown";
  }
  return "Unknown";
}

// Rounds a count up to a power of ten, for grouping failure reports: 1 gives 1, 7 gives 10, 11
// gives 100, and 0 or less gives 0.
int CeilToLog10(int sum) {
  if (sum <= 0) return 0;
  return static_cast<int>(std::pow(10.0f, std::ceil(std::log10(static_cast<float>(sum)))));
}

// ---------------------------------------------------------------------------------------------
// SaveData

AdManager::SaveData AdManager::SaveData::Fresh() {
  SaveData d;
  d.installTime = PackTime(std::chrono::system_clock::now());
  return d;
}

// Packs the ticks with the marker bit and prints them as a signed number: the start of 1970
// becomes -8602016068854775808. IsWithin24H undoes this, so the two must change together.
std::string AdManager::SaveData::PackTime(std::chrono::system_clock::time_point t) {
  const std::uint64_t packed = static_cast<std::uint64_t>(ToTicks(t)) | kLocalKindBit;
  return std::to_string(static_cast<std::int64_t>(packed));
}

// Tells whether less than 24 hours, 864,000,000,000 ticks, have gone by since the install time;
// exactly 24 hours is outside. A time later than now gives a negative span and counts as within.
bool AdManager::SaveData::IsWithin24H(std::chrono::system_clock::time_point now) const {
  std::int64_t packed = 0;
  const char* begin = installTime.data();
  const auto [ptr, ec] = std::from_chars(begin, begin + installTime.size(), packed);
  // Text that is empty, has trailing characters or overflows is read as 0, a time so far back that
  // the answer is no.
  if (ec != std::errc() || ptr != begin + installTime.size()) packed = 0;
  const auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(packed) & ~kLocalKindBit);
  const std::int64_t elapsed = ToTicks(now) - ticks;
  return elapsed < 86'400 * kTicksPerSecond;
}

// Weighs a rewarded show as 1.2 and an interstitial as 1, rounded and capped at 63: 3 rewarded and
// 2 interstitial make 5.6, so 6. The cap is tested before the cast, so large counts do not
// overflow the int.
int AdManager::SaveData::ConversionValue() const {
  const float v = static_cast<float>(rewardedCount) * 1.2f + static_cast<float>(interstitialCount);
  const float rounded = std::nearbyint(v);  // to nearest, halves to even
  return rounded >= 63.0f ? 63 : static_cast<int>(rounded);
}

std::string AdManager::SaveData::ToJson() const {
  nlohmann::ordered_json j;
  j["installTime"] = installTime;
  j["interstitialCount"] = interstitialCount;
  j["rewardedCount"] = rewardedCount;
  return j.dump();
}

// Produces the same text as ToJson while reusing the memory of out, so the member order here and
// there must stay the same.
void AdManager::SaveData::WriteJson(std::string& out) const {
  // Text that the JSON writer would escape goes through it; plain text is copied as it stands.
  const bool plain = std::all_of(installTime.begin(), installTime.end(),
                                 [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
  if (!plain) {
    out = ToJson();
    return;
  }
  // Two counts of ten digits make 60 characters, so 64 hold the longest tail. written.size is the
  // untruncated length, and the append relies on it staying within the array.
  char counts[64];
  const auto written = fmt::format_to_n(counts, sizeof counts, "\",\"interstitialCount\":{},\"rewardedCount\":{}}}",
                                        interstitialCount, rewardedCount);
  out.assign("{\"installTime\":\"");
  out.append(installTime);
  out.append(counts, written.size);
}

namespace {

// A count of the statistics record: a whole number from 0 that fits 32 bits, or an error naming
// the member and a bounded excerpt of what stands there.
std::int32_t ReadCount(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return 0;
  // The parser keeps whole numbers from 0 as unsigned and negative ones as signed; 5.0 is a float
  // and falls through to the error.
  if (it->is_number_unsigned()) {
    if (it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX))
      return static_cast<std::int32_t>(it->get<std::uint64_t>());
  } else if (it->is_number_integer()) {
    const std::int64_t v = it->get<std::int64_t>();
    if (v >= 0 && v <= INT32_MAX) return static_cast<std::int32_t>(v);
  }
  const std::string shown = it->is_primitive() ? it->dump() : (it->is_array() ? "[...]" : "{...}");
  throw std::runtime_error(std::string("the statistics record's \"") + key + "\" is not a whole number from 0 to 2147483647: " +
                           shown.substr(0, 40));
}

}  // namespace

// Absent members keep their defaults, while one of the wrong type throws, as malformed JSON does;
// OnLoadSaveFile catches this and starts a fresh record.
AdManager::SaveData AdManager::SaveData::FromJson(const std::string& text) {
  const nlohmann::json j = nlohmann::json::parse(text);
  if (!j.is_object()) throw std::runtime_error("the statistics record is not an object");
  SaveData d;
  auto time = j.find("installTime");
  if (time != j.end() && !time->is_string()) throw std::runtime_error("the statistics record's \"installTime\" is not text");
  if (time != j.end()) d.installTime = time->get<std::string>();
  d.interstitialCount = ReadCount(j, "interstitialCount");
  d.rewardedCount = ReadCount(j, "rewardedCount");
  return d;
}

// ---------------------------------------------------------------------------------------------
// Life

AdManager::AdManager() = default;

// Copies just the scene references and the start-up flag. The wrapper, timers, statistics and
// callbacks are not taken over, as the callbacks capture the manager they were filled by; the copy
// needs its own Initialize.
AdManager::AdManager(const AdManager& o)
    : ComponentBase(o), _hiddenCommand(o._hiddenCommand), _admixRoot(o._admixRoot), _admixPrefab(o._admixPrefab),
      _reportReadyOnInitialize(o._reportReadyOnInitialize) {}

AdManager::~AdManager() {
  // The wrapper may call back into this manager while it is torn down; drop it first.
  coroutine.reset();
  maxSdkWrapper.reset();
}

void AdManager::OnDestroy() {
  // Let queued statistics writes finish: a completed advertisement must not be lost on exit.
  if (fileWriter) fileWriter->Flush();
}

// Prefers the engine's mediation service; without one, makes a scripted mediation that the manager
// owns and reuses, and that ReportSdkState can complete.
sdk::AdMediation& AdManager::Mediation() {
  if (auto* service = engine().Get<sdk::AdMediation>()) return *service;
  if (!_scriptedMediation) _scriptedMediation = std::make_unique<sdk::ScriptedAdMediation>();
  return *_scriptedMediation;
}

sdk::AttributionService* AdManager::Attribution() {
  if (auto* service = engine().Get<sdk::AttributionService>()) return service;
  if (!_ownAttribution)
    _ownAttribution = std::make_unique<sdk::DesktopAttribution>(Tessel::SaveDataPathUtil::MakeFullPath(engine().storage(), "attribution.sqlite"));
  return _ownAttribution.get();
}

// ---------------------------------------------------------------------------------------------
// Set-up

void AdManager::FillCallbacks() {
  // The lambdas hold a plain pointer to this manager, so the wrapper that uses them has to be gone
  // before the manager is. OnBannerLoaded also serves the other Initialize and InitializeDummy as
  // the sign that the set is filled.
  callbacks.OnBannerLoaded = [this] { OnBannerLoaded(); };
  callbacks.OnBannerClicked = [this] { OnBannerClicked(); };
  callbacks.OnInterstitialLoadFailed = [this] { OnInterstitialLoadFailed(); };
  callbacks.OnInterstitialFailedToDisplay = [this] { OnInterstitialFailedToDisplay(); };
  callbacks.OnInterstitialDisplayed = [this] { OnInterstitialDisplayed(); };
  callbacks.OnInterstitialClicked = [this] { OnInterstitialClicked(); };
  callbacks.OnInterstitialHidden = [this] { OnInterstitialHidden(); };
  callbacks.OnRewardedLoadFailed = [this] { OnRewardedLoadFailed(); };
  callbacks.OnRewardedFailedToDisplay = [this] { OnRewardedFailedToDisplay(); };
  callbacks.OnRewardedDisplayed = [this] { OnRewardedDisplayed(); };
  callbacks.OnRewardedClicked = [this] { OnRewardedClicked(); };
  callbacks.OnRewardedReceivedReward = [this] { OnRewardedReceivedReward(); };
  callbacks.OnRewardedHidden = [this] { OnRewardedHidden(); };
}

// Starts the statistics load, builds the real, scripted or dummy wrapper and places the prefab
// copies. It leaves the state at Initializing; StartAd has to be called once the SDK is ready.
void AdManager::Initialize(Data& data) {
  engine::Log::Info("[AdManager.Initialize]");
  fileWriter = std::make_unique<Tessel::FileWriter>();
  _state = StateType::NotInitialized;
  lastRewardedReceived = false;
  FillCallbacks();
  if (_hiddenCommand) {
    engine::Log::Info("OnMatch");
    _hiddenCommand->set_onMatch([this] { ShowMediationDebugger(); });
  }
  _saveFilePath = Tessel::SaveDataPathUtil::MakeFullPath(engine().storage(), SaveFileName);
  // The load completes later, through OnLoadSaveFile; until a record is there, SdkReady() stays
  // false.
  fileWriter->LoadBinaryAsync(_saveFilePath,
                              [this](std::optional<std::vector<std::uint8_t>> bytes, std::exception_ptr error) {
                                OnLoadSaveFile(std::move(bytes), error);
                              },
                              kMaxSaveFileBytes);
  // Room for the statistics record's writes, made ahead of the first advertisement.
  constexpr std::size_t kRecordBytes = 128;
  // A record with a 20-character time and ten-digit counts takes 16 + 20 + 60 = 96 bytes, within
  // the 128.
  _saveText.reserve(kRecordBytes);
  _saveBytes.reserve(kRecordBytes + 4);
  fileWriter->Reserve(_saveFilePath.size(), kRecordBytes + 4);
  if (!_reportReadyOnInitialize) {
    Initialize(kScriptedSdkKey, "scripted-interstitial", "scripted-rewarded", "scripted-banner", "");
  } else {
    std::unique_ptr<Tessel::AdKeysBase> keys = Tessel::AdKeysBase::Instantiate(engine().storage());
    const std::string sdkKey = keys->MaxSdkKey();
    if (sdkKey.empty()) {
      InitializeDummy(nullptr, keys->DummyNeedsGdprConsent());
      // Attribution works beside the dummy too, so that a desktop run records its calls.
      tenjinApiKey = keys->TenjinApiKey();
    } else
      Initialize(sdkKey, keys->MaxInterstitialAdUnitId(), keys->MaxRewardedAdUnitId(), keys->MaxBannerAdUnitId(),
                 keys->TenjinApiKey());
  }
  LayOutPlacements(data);
}

void AdManager::Initialize(const std::string& maxSdkKey, const std::string& maxInterstitialUnitId,
                           const std::string& maxRewardedUnitId, const std::string& maxBannerUnitId,
                           const std::string& key) {
  if (!callbacks.OnBannerLoaded) FillCallbacks();
  // Destroyed before the new one is made; assigning alone would build the second wrapper while the
  // first still lived.
  maxSdkWrapper.reset();
  // Without a mediation service on this platform nothing will ever answer the initialisation:
  // give up after a while so that the start-up consent gate goes on without advertisements. The
  // scripted start-up SDK is exempt: its tests decide when it answers.
  std::optional<Tessel::MaxSdkWrapper::InitTimeout> timeout;
  if (_reportReadyOnInitialize && !engine().Get<sdk::AdMediation>()) {
    engine::Engine* e = &engine();
    timeout = Tessel::MaxSdkWrapper::InitTimeout{[e] { return e->time().realtimeSinceStartupAsDouble(); },
                                                 kInitTimeoutWithoutService};
  }
  maxSdkWrapper = std::make_unique<Tessel::MaxSdkWrapper>(callbacks, Mediation(), maxSdkKey, maxInterstitialUnitId,
                                                          maxRewardedUnitId, maxBannerUnitId, std::move(timeout));
  tenjinApiKey = key;
  _state = StateType::Initializing;
}

void AdManager::InitializeDummy(engine::Transform* parentTransform, bool needsGdprConsent) {
  if (!callbacks.OnBannerLoaded) FillCallbacks();
  maxSdkWrapper.reset();
  maxSdkWrapper = std::make_unique<Tessel::MaxSdkWrapperDummy>(engine(), callbacks, parentTransform, needsGdprConsent);
  _state = StateType::Initializing;
}

// Replaces the children of the root with copies of the prefab, laid out by the test flags, and
// shows the root only with testAdMix set. Without a root it stops after hiding the prefab and
// emptying the list.
void AdManager::LayOutPlacements(const Data& data) {
  if (_admixPrefab) _admixPrefab->SetActive(false);
  _admixItems.clear();
  if (!_admixRoot) return;
  engine::Scene& scene = engine().scene();
  for (engine::Transform* child : _admixRoot->transform()->children()) scene.Destroy(child->gameObject());
  if (_admixPrefab) {
    auto place = [&](engine::Vector3 offset, bool listed) {
      engine::GameObject* copy = scene.Instantiate(*_admixPrefab, _admixRoot->transform());
      copy->transform()->set_localPosition(_admixPrefab->transform()->localPosition());
      copy->transform()->set_localRotation(_admixPrefab->transform()->localRotation());
      copy->transform()->set_localScale(_admixPrefab->transform()->localScale());
      copy->SetActive(true);
      // The offset is added to the world position, so it comes after the local transform is copied
      // from the prefab.
      copy->transform()->set_position(copy->transform()->position() + offset);
      if (listed) _admixItems.emplace_back(copy);
    };
    const UserData& user = data.user;
    if (user.testDrone0) {
      // Five copies on a diagonal, the last at (160, 0, 120) from the prefab's place; testDrone0
      // wins when both flags are set.
      for (int k = 0; k < 5; ++k) place(engine::Vector3(40.0f * static_cast<float>(k), 0, 30.0f * static_cast<float>(k)), true);
    } else if (user.testDrone1) {
      for (int k = 0; k < 5; ++k) place(engine::Vector3(40.0f * static_cast<float>(k), 0, 0), true);
    } else {
      place(engine::Vector3(0, 0, 0), false);
    }
  }
  _admixRoot->SetActive(data.user.testAdMix);
}

// Makes the one move from Initializing to Idle, and so has to be repeated by the caller until the
// SDK is ready. From Idle on, a call only stores the retry steps and clears the last error,
// without loading again.
AdManager::ErrorType AdManager::StartAd(int steps) {
  loadExponentialSteps = steps;
  _lastError = ErrorType::None;
  switch (_state) {
    case StateType::NotInitialized:
      _lastError = ErrorType::NotInitiailized;
      engine::Log::Info("AdManager.Start: {}", ToString(_lastError));
      return _lastError;
    case StateType::Initializing:
      // A failed SDK is refused here although the manager's own SdkReady() answers true for it, so
      // with it the state stays at Initializing.
      if (!maxSdkWrapper || !maxSdkWrapper->SdkReady() || maxSdkWrapper->SdkFailed()) {
        _lastError = ErrorType::SdkNotReady;
        engine::Log::Info("AdManager.Start: {}", ToString(_lastError));
        return _lastError;
      }
      ConnectTenjin();
      maxSdkWrapper->Start();
      RequestLoadInterstitial();
      RequestLoadRewarded();
      _state = StateType::Idle;
      return ErrorType::None;
    default:
      return ErrorType::None;
  }
}

// ---------------------------------------------------------------------------------------------
// Loading

float AdManager::RetryDelay(int failCount) const {
  // Without steps the delay is a flat 3 seconds; otherwise it doubles with each failure up to the
  // limit. With 5 steps, failure 1 waits 2 seconds, failure 3 waits 8, and failure 5 and later
  // wait 32.
  if (loadExponentialSteps <= 0) return 3.0f;
  const int e = failCount < loadExponentialSteps ? failCount : loadExponentialSteps;
  return std::ldexp(1.0f, e);
}

// Counts a missing connection as a failed load, so the same retry timer brings the next attempt.
void AdManager::RequestLoadInterstitial() {
  if (!maxSdkWrapper) return;
  if (IsDisconnected()) {
    OnInterstitialLoadFailed();
    return;
  }
  // Cleared before asking, so that a failure the wrapper reports at once keeps its retry time.
  interstitialDelayedLoadTimer = FLT_MAX;
  maxSdkWrapper->LoadInterstitial();
}

void AdManager::RequestLoadRewarded() {
  if (!maxSdkWrapper) return;
  if (IsDisconnected()) {
    OnRewardedLoadFailed();
    return;
  }
  // Taking a frame's time from FLT_MAX leaves it unchanged, so the timer cannot run out while a
  // load is pending; a failure sets a real delay again.
  rewardedDelayedLoadTimer = FLT_MAX;
  maxSdkWrapper->LoadRewarded();
}

void AdManager::OnInterstitialLoadFailed() {
  ++interstitialLoadFailCount;
  interstitialDelayedLoadTimer = RetryDelay(interstitialLoadFailCount);
}

void AdManager::OnRewardedLoadFailed() {
  ++rewardedLoadFailCount;
  rewardedDelayedLoadTimer = RetryDelay(rewardedLoadFailCount);
}

void AdManager::Update() {
  // On a simulated clock the statistics file's reads finish by the next frame, so what they load
  // takes effect on the same frame in every run. Writes go on in the background as on a real clock:
  // their completions only report errors, and the frame does not wait for the disk.
  if (fileWriter) {
    if (engine().simulatedClock())
      fileWriter->FlushReads();
    else
      fileWriter->Pump();
  }
  // This and the checks for a state below Idle need NotInitialized and Initializing to be declared
  // before Idle.
  if (_state >= StateType::Idle && maxSdkWrapper) {
    const float dt = engine().time().unscaledDeltaTime();
    interstitialDelayedLoadTimer -= dt;
    rewardedDelayedLoadTimer -= dt;
    rewardedReadyFetchTimer -= dt;
    if (interstitialDelayedLoadTimer <= 0) RequestLoadInterstitial();
    if (rewardedDelayedLoadTimer <= 0) RequestLoadRewarded();
    maxSdkWrapper->Update();
  }
  // The watchdog runs after the wrapper and before the coroutine, so a show ended by either in
  // this frame is seen by the coroutine at once.
  StepShowWatchdog();
  // Let go when finished; while it is held, ShowRewarded answers AlreadyPlaying.
  if (coroutine && !coroutine->MoveNext()) coroutine.reset();
}

// Ends a show whose callbacks do not arrive. The count starts at 0 with the request and again once
// the advertisement is displayed, with a separate limit for each part.
void AdManager::StepShowWatchdog() {
  if (!playing()) {
    showWatchdog_ = 0;
    return;
  }
  showWatchdog_ += std::min(engine().time().unscaledDeltaTime(), engine().time().maximumDeltaTime());
  const bool displayed = _state == StateType::PlayingInterstitial || _state == StateType::PlayingRewarded;
  if (showWatchdog_ > (displayed ? kPlayTimeout : kDisplayTimeout)) {
    showWatchdog_ = 0;
    OnTimeout();
  }
}

// ---------------------------------------------------------------------------------------------
// Showing

engine::Routine AdManager::CoShowInterstitial(std::function<void()> begin) {
  // Refuses, or starts a show and yields each frame until a callback or the watchdog sets the
  // state back to Idle. A refusal is kept in _lastError and the running show's own result in
  // _showError.
  co_await engine::RoutineName{"AdManager.CoShowInterstitial"};
  _lastError = ErrorType::None;
  if (_state == StateType::NotInitialized || _state == StateType::Initializing) {
    _lastError = ErrorType::NotInitiailized;
  } else if (playing()) {
    _lastError = ErrorType::AlreadyPlaying;
    SendError(std::string("ShowInterstitial busy. state=") + ToString(_state));
  } else if (maxSdkWrapper && maxSdkWrapper->InterstitialReady()) {
    // The state and the per-show fields are set before the wrapper is asked, so a callback that
    // arrives during the call finds them ready.
    _state = StateType::WaitingInterstitial;
    showWatchdog_ = 0;
    _showError = ErrorType::None;
    onBegin = std::move(begin);
    onClickFired = false;
    // An advertisement was loaded, so the next failure starts again at the shortest delay.
    interstitialLoadFailCount = 0;
    maxSdkWrapper->ShowInterstitial();
  } else {
    TrySendLoadFail("ShowInterstitial");
    _lastError = ErrorType::NotLoaded;
  }
  if (_lastError != ErrorType::None) {
    Tessel::LogLine(engine::LogLevel::Info, "AdManager.ShowInterstitial: {}", ToString(_lastError));
  } else {
    while (_state != StateType::Idle) co_yield nullptr;
    // A request turned away meanwhile (AlreadyPlaying) must not change this show's outcome.
    _lastError = _showError;
  }
  // Asks for the next advertisement whatever the outcome; after NotLoaded this tries again without
  // waiting for the retry timer.
  RequestLoadInterstitial();
  if (_lastError == ErrorType::None) OnAdComplete(true);
}

engine::Routine AdManager::CoShowRewarded(std::function<void()> begin) {
  co_await engine::RoutineName{"AdManager.CoShowRewarded"};
  _lastError = ErrorType::None;
  if (_state == StateType::NotInitialized || _state == StateType::Initializing) {
    _lastError = ErrorType::NotInitiailized;
  } else if (playing()) {
    _lastError = ErrorType::AlreadyPlaying;
    SendError(std::string("ShowRewarded busy. state=") + ToString(_state));
  } else if (maxSdkWrapper && maxSdkWrapper->RewardedReady()) {
    // OnRewardedHidden reads this to tell a finished show from a skipped one, so a reward from the
    // show before must not linger.
    lastRewardedReceived = false;
    _state = StateType::WaitingRewarded;
    showWatchdog_ = 0;
    _showError = ErrorType::None;
    onBegin = std::move(begin);
    onClickFired = false;
    rewardedLoadFailCount = 0;
    maxSdkWrapper->ShowRewarded();
  } else {
    TrySendLoadFail("ShowRewarded");
    _lastError = ErrorType::NotLoaded;
  }
  if (_lastError != ErrorType::None) {
    Tessel::LogLine(engine::LogLevel::Info, "AdManager.ShowRewarded: {}", ToString(_lastError));
  } else {
    while (_state != StateType::Idle) co_yield nullptr;
    // A request turned away meanwhile (AlreadyPlaying) must not change this show's outcome.
    _lastError = _showError;
  }
  RequestLoadRewarded();
  // Reached without error only when the reward was received, so skipped shows are not counted.
  if (_lastError == ErrorType::None) OnAdComplete(false);
}

engine::Routine AdManager::CoShowRewardedWithCallback(std::function<void()> begin, std::function<void(bool)> onEnd) {
  co_await engine::RoutineName{"AdManager.CoShowRewardedWithCallback"};
  // Yielding the inner routine runs it to its end first; onEnd is then told of refusals as well as
  // finished shows.
  co_yield CoShowRewarded(std::move(begin));
  if (onEnd) onEnd(LastSucceeded());
}

// A result of None means just that the request was taken: the outcome, even NotLoaded, comes
// through onEnd. A show that is under way is then stepped by Update.
AdManager::ErrorType AdManager::ShowRewarded(std::function<void()> begin, std::function<void(bool)> onEnd) {
  if (coroutine) return ErrorType::AlreadyPlaying;
  coroutine = std::make_unique<Tessel::ManualCoroutine>(CoShowRewardedWithCallback(std::move(begin), std::move(onEnd)));
  if (coroutine->Idle()) coroutine.reset();  // ended in its first step (nothing loaded): nothing to hold
  return ErrorType::None;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool AdManager::RewardedReady() {
  if (_state != StateType::Idle || !maxSdkWrapper) return false;
  // The wrapper is asked again only when the interval has run out, so the answer can be that old;
  // CoShowRewarded checks the wrapper itself before showing.
  if (rewardedReadyFetchTimer <= 0) {
    rewardedReadyCached = maxSdkWrapper->RewardedReady();
    rewardedReadyFetchTimer = rewardedReadyFetchInterval;
  }
  return rewardedReadyCached;
}

bool AdManager::SdkReady() const {
  // True also when the SDK has failed, so that waiting callers can go on; the statistics record
  // has to be loaded in either case.
  return _saveData && maxSdkWrapper && (maxSdkWrapper->SdkReady() || maxSdkWrapper->SdkFailed());
}

std::optional<bool> AdManager::NeedsGdprConsentAnswer() const {
  // The second check turns a failed SDK, which SdkReady() lets through, into no answer.
  if (!SdkReady() || !maxSdkWrapper->SdkReady()) return std::nullopt;
  return maxSdkWrapper->NeedsGdprConsent();
}

GdprConsent AdManager::NeedsGdprConsent() const {
  const std::optional<bool> answer = NeedsGdprConsentAnswer();
  if (!answer) return GdprConsent::Undecided;
  return *answer ? GdprConsent::Needed : GdprConsent::NotNeeded;
}

bool AdManager::IsDisconnected() const { return !Tessel::NetworkReachable(engine()); }

// ---------------------------------------------------------------------------------------------
// Banner and tools

AdManager::ErrorType AdManager::StartBanner() {
  _lastError = ErrorType::None;
  if (_state < StateType::Idle) {
    _lastError = ErrorType::NotInitiailized;
    engine::Log::Info("AdManager.ShowBanner: {}", ToString(_lastError));
    return _lastError;
  }
  if (bannerVisible) return ErrorType::None;
  bannerVisible = true;
  // Needs no null check: Idle is reached only through StartAd, which requires a wrapper, and
  // replacing the wrapper sets the state back to Initializing.
  maxSdkWrapper->StartBanner();
  return ErrorType::None;
}

AdManager::ErrorType AdManager::HideBanner() {
  _lastError = ErrorType::None;
  if (_state < StateType::Idle) {
    _lastError = ErrorType::NotInitiailized;
    engine::Log::Info("AdManager.HideBanner: {}", ToString(_lastError));
    return _lastError;
  }
  if (!bannerVisible) return ErrorType::None;
  bannerVisible = false;
  maxSdkWrapper->HideBanner();
  return ErrorType::None;
}

AdManager::ErrorType AdManager::ShowMediationDebugger() {
  _lastError = ErrorType::None;
  if (_state < StateType::Idle) {
    _lastError = ErrorType::NotInitiailized;
    engine::Log::Info("AdManager.ShowMediationDebugger: {}", ToString(_lastError));
    return _lastError;
  }
  maxSdkWrapper->ShowMediationDebugger();
  return ErrorType::None;
}

void AdManager::OnTimeout() {
  SendError(std::string("OnTimeout state=") + ToString(_state));
  ++timeoutCount;
  if (playing()) {
    // Ends the wait loop of the show routine, which then takes Timeout as its result.
    _state = StateType::Idle;
    SetShowError(ErrorType::Timeout);
  }
}

// ---------------------------------------------------------------------------------------------
// Reports

void AdManager::TrySendLoadFail(const char* name) {
  if (IsDisconnected()) return;
  // Both kinds of failure are summed and each power of ten is reported at most once: a report at 3
  // failures, bucket 10, is followed by the next at 11 or more, bucket 100.
  const int bucket = CeilToLog10(rewardedLoadFailCount + interstitialLoadFailCount);
  if (bucket > lastSendCeiledLoadFail) {
    // Nothing to show is an everyday outcome of loading (no fill, a failed load being retried).
    Tessel::LogLineBuffer message;
    fmt::format_to(std::back_inserter(message), "{} notLoaded failCount < {}", name, bucket);
    SendError(std::string_view(message.data(), message.size()), engine::LogLevel::Warning);
    lastSendCeiledLoadFail = bucket;
  }
}

void AdManager::SendError(std::string_view message, engine::LogLevel level) {
  Tessel::LogLineBuffer text;
  fmt::format_to(std::back_inserter(text), "AdManager: {}", message);
  if (timeoutCount > 0) fmt::format_to(std::back_inserter(text), " timeout={}", timeoutCount);
  if (IsDisconnected()) fmt::format_to(std::back_inserter(text), " disconnected");
  engine::Log::ServiceReport(level, std::string_view(text.data(), text.size()));
}

// Adds the current state's name, so callbacks call it before they change _state.
void AdManager::Report(const char* words) { SendError(std::string(words) + ToString(_state)); }

// ---------------------------------------------------------------------------------------------
// Wrapper callbacks

void AdManager::OnInterstitialDisplayed() {
  // A callback in an unexpected state is reported and still carried out.
  if (_state != StateType::WaitingInterstitial) Report("OnInterstitialDisplayed state=");
  _state = StateType::PlayingInterstitial;
  showWatchdog_ = 0;
  if (onBegin) {
    // Moved out and cleared before the call, so begin runs once per show even if the display is
    // reported again while it runs.
    auto begin = std::move(onBegin);
    onBegin = nullptr;
    begin();
  }
}

void AdManager::OnInterstitialClicked() {
  if (_state != StateType::PlayingInterstitial) Report("OnInterstitialClicked state=");
  // Several clicks in one show reach onClick once; the next show clears the flag.
  if (!onClickFired) {
    if (onClick) onClick(AdType::Interstitial);
    onClickFired = true;
  }
}

void AdManager::OnInterstitialHidden() {
  if (_state != StateType::PlayingInterstitial) {
    Report("OnInterstitialHidden state=");
    SetShowError(ErrorType::Skipped);
  }
  _state = StateType::Idle;
}

void AdManager::OnInterstitialFailedToDisplay() {
  SetShowError(ErrorType::InterstitialDisplayFailed);
  SendError("OnInterstitialFailedToDisplay", engine::LogLevel::Warning);
  if (_state != StateType::WaitingInterstitial) Report("OnInterstitialFailedToDisplay state=");
  _state = StateType::Idle;
}

void AdManager::OnRewardedDisplayed() {
  if (_state != StateType::WaitingRewarded) Report("OnRewardedDisplayed state=");
  _state = StateType::PlayingRewarded;
  showWatchdog_ = 0;
  if (onBegin) {
    auto begin = std::move(onBegin);
    onBegin = nullptr;
    begin();
  }
}

void AdManager::OnRewardedClicked() {
  if (_state != StateType::PlayingRewarded) Report("OnRewardedClicked state=");
  if (!onClickFired) {
    if (onClick) onClick(AdType::Rewarded);
    onClickFired = true;
  }
}

void AdManager::OnRewardedReceivedReward() {
  if (_state != StateType::PlayingRewarded) Report("OnRewardedReceivedReward state=");
  // Only remembered here; the show ends with OnRewardedHidden, so the reward has to be reported
  // before that to count.
  lastRewardedReceived = true;
}

void AdManager::OnRewardedHidden() {
  if (_state != StateType::PlayingRewarded) {
    Report("OnRewardedHidden state=");
    SetShowError(ErrorType::Skipped);
  } else if (!lastRewardedReceived) {
    SetShowError(ErrorType::Skipped);
  }
  _state = StateType::Idle;
}

void AdManager::OnRewardedFailedToDisplay() {
  // The error is set before the state goes to Idle, since Idle is what lets the waiting routine
  // read the result.
  SetShowError(ErrorType::RewardedDisplayFailed);
  SendError("OnRewardedFailedToDisplay", engine::LogLevel::Warning);
  if (_state != StateType::WaitingRewarded) Report("OnRewardedFailedToDisplay state=");
  _state = StateType::Idle;
}

void AdManager::OnBannerLoaded() {
  if (onBannerLoaded) onBannerLoaded();
}

void AdManager::OnBannerClicked() {
  if (onClick) onClick(AdType::Banner);
}

// ---------------------------------------------------------------------------------------------
// Statistics and attribution

void AdManager::OnLoadSaveFile(std::optional<std::vector<std::uint8_t>> encrypted, std::exception_ptr error) {
  // Leaves a record in place in every case, which SdkReady() waits for. A read error, a failed
  // check and bad JSON all end in a fresh record, and the last two are logged here.
  if (!error) {
    const std::vector<std::uint8_t>* bytes = encrypted ? &*encrypted : nullptr;
    if (std::optional<std::string> text = Tessel::WeakEncrypter::Decrypt(bytes, SaveFileEncryptionKey)) {
      try {
        _saveData = SaveData::FromJson(*text);
      } catch (const std::exception& e) {
        engine::Log::Error("{} {}", Tessel::ExceptionTypeName(e), e.what());
      }
    } else {
      engine::Log::Warning("AdManager: {} failed its check; a fresh record is used", SaveFileName);
    }
  }
  // The fresh record is not written here; the first completed advertisement saves it.
  if (!_saveData) _saveData = SaveData::Fresh();
}

// Runs after a show without error: raises the count, saves the record and, on the first day,
// passes on the new conversion value. Before the record is loaded it does nothing.
void AdManager::OnAdComplete(bool isInterstitial) {
  if (!_saveData) return;
  // The counts stay at 2^31 - 1 once there.
  std::int32_t& count = isInterstitial ? _saveData->interstitialCount : _saveData->rewardedCount;
  if (count < INT32_MAX) ++count;
  try {
    _saveData->WriteJson(_saveText);
    Tessel::WeakEncrypter::EncryptInto(_saveText, SaveFileEncryptionKey, _saveBytes);
    if (!fileWriter) fileWriter = std::make_unique<Tessel::FileWriter>();
    if (_saveFilePath.empty()) _saveFilePath = Tessel::SaveDataPathUtil::MakeFullPath(engine().storage(), SaveFileName);
    fileWriter->SaveCopyAsync(_saveFilePath, _saveBytes, [](std::exception_ptr e) {
      if (e) engine::Log::Error("AdManager: {}", Tessel::DescribeException(e));
    });
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  if (_saveData->IsWithin24H()) {
    const int value = _saveData->ConversionValue();
    if (!tenjinApiKey.empty())
      if (sdk::AttributionService* service = Attribution())
        if (sdk::AttributionInstance* instance = service->GetInstance(tenjinApiKey)) instance->UpdateConversionValue(value);
    // The text has 23 characters and the value at most two digits, so 48 are enough.
    char line[48];
    const auto written = fmt::format_to_n(line, sizeof line, "Send Conversion Value: {}", value);
    engine::Log::ServiceReport(engine::LogLevel::Info, std::string_view(line, written.size));
  }
}

// Opens the attribution session from StartAd, ahead of the wrapper's start. OptIn comes before
// Connect, and only when the SDK says that consent is needed.
void AdManager::ConnectTenjin() {
  if (!maxSdkWrapper || !maxSdkWrapper->SdkReady() || tenjinApiKey.empty()) return;
  sdk::AttributionService* service = Attribution();
  sdk::AttributionInstance* instance = service ? service->GetInstance(tenjinApiKey) : nullptr;
  if (!instance) return;
  if (maxSdkWrapper->NeedsGdprConsent() == true) instance->OptIn();
  instance->Connect();
}

bool AdManager::SendTenjinCustomEvent(const std::string& name) {
  engine::Log::Info("AdManager.SendTenjinCustomEvent called.");
  if (!maxSdkWrapper || !maxSdkWrapper->SdkReady()) {
    engine::Log::Error("AdManager.SendTenjinCustomEvent: not initialized.");
    return false;
  }
  if (tenjinApiKey.empty()) {
    engine::Log::Info("AdManager.SendTenjinCustomEvent: tenjinApiKey is empty.");
    return false;
  }
  sdk::AttributionService* service = Attribution();
  sdk::AttributionInstance* instance = service ? service->GetInstance(tenjinApiKey) : nullptr;
  if (!instance) {
    engine::Log::Info("AdManager.SendTenjinCustomEvent: Tenjin.getInstance() failed.");
    return false;
  }
  instance->SendEvent(name);
  return true;
}

void AdManager::DeleteSaveData(const engine::Storage& storage) {
  try {
    // Removing a file that does not exist is no error. A record already in memory stays and is
    // written again by the next completed advertisement.
    std::filesystem::remove(Tessel::SaveDataPathUtil::MakeFullPath(storage, SaveFileName));
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
}

void AdManager::FlushSaveFile() {
  if (fileWriter) fileWriter->Flush();
}

// ---------------------------------------------------------------------------------------------
// Start-up test seams

void AdManager::ReportSdkState(bool ready, GdprConsent consent) {
  // Finishes the queued file work first, because the manager's SdkReady() needs the loaded record
  // as well as the SDK.
  FlushSaveFile();
  if (!ready || !_scriptedMediation) return;
  if (maxSdkWrapper && maxSdkWrapper->SdkReady()) return;
  const sdk::ConsentDialogState state = consent == GdprConsent::Needed      ? sdk::ConsentDialogState::Applies
                                        : consent == GdprConsent::NotNeeded ? sdk::ConsentDialogState::DoesNotApply
                                                                            : sdk::ConsentDialogState::Unknown;
  _scriptedMediation->CompleteInitialization(state);
}
