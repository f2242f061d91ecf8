#pragma once
// The one component through which the game shows advertisements: interstitials between levels,
// rewarded advertisements, and the banner along the bottom edge.
//
// It hides the SDK behind a wrapper (the real one over the mediation SDK, or the dummy when the
// build has no SDK key), lets only one full-screen advertisement run at a time, retries failed
// loads on a timer, reports SDK callbacks that arrive in an unexpected state, counts completed
// advertisements in the statistics file "tessel_admanager.bin" and reports a conversion value to
// attribution during the first day after installation. It also lays out the in-game advertising
// placements and hosts the hidden tap code that opens the mediation debugger.
//
// All times are real seconds (unscaled frame time). Everything runs on the frame thread; the
// statistics file is read and written on a worker with completions pumped here each frame.
#include <cfloat>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "game/ads/max_sdk_wrapper_base.h"
#include "game/flow/tessel/manual_coroutine.h"

#include "game/ads/weak_encrypter.h"

class Data;
namespace engine {
class Storage;
}
namespace sdk {
class AdMediation;
class ScriptedAdMediation;
class AttributionService;
}  // namespace sdk
namespace Tessel {
class FileWriter;
class HiddenCommand;
}  // namespace Tessel

enum class GdprConsent { Needed, NotNeeded, Undecided };

class AdManager : public engine::ComponentBase<AdManager> {
 public:
  enum class StateType {
    NotInitialized = 0,
    Initializing = 1,
    Idle = 2,
    WaitingInterstitial = 3,
    PlayingInterstitial = 4,
    WaitingRewarded = 5,
    PlayingRewarded = 6,
  };
  enum class ErrorType {
    None = 0,
    NotInitiailized = 1,
    SdkNotReady = 2,
    AlreadyPlaying = 3,
    NotLoaded = 4,
    InterstitialDisplayFailed = 5,
    RewardedDisplayFailed = 6,
    Skipped = 7,
    Timeout = 8,
    Unknown = 9,
  };
  enum class AdType { Interstitial = 0, Rewarded = 1, Banner = 2 };
  static const char* ToString(StateType s);
  static const char* ToString(ErrorType e);

  // The per-install statistics record of the file "tessel_admanager.bin".
  class SaveData {
   public:
    // Packed local date and time: top bit set, the other bits UTC ticks of 100 ns since 0001-01-01.
    std::string installTime;
    std::int32_t interstitialCount = 0;
    std::int32_t rewardedCount = 0;

    static SaveData Fresh();
    static std::string PackTime(std::chrono::system_clock::time_point t);
    // Less than one day since installTime (an unreadable installTime counts as the earliest time).
    bool IsWithin24H() const { return IsWithin24H(std::chrono::system_clock::now()); }
    bool IsWithin24H(std::chrono::system_clock::time_point now) const;
    // rewarded × 1.2 + interstitial, rounded, at most 63.
    int ConversionValue() const;
    std::string ToJson() const;
    // The same text as ToJson, written over `out` (its storage kept, so that a record written again
    // allocates nothing).
    void WriteJson(std::string& out) const;
    // Throws on malformed text.
    static SaveData FromJson(const std::string& text);
  };

  static constexpr const char* SaveFileName = "tessel_admanager.bin";
  // A statistics file larger than this (or not a regular file) is refused before it is read.
  static constexpr std::uint64_t kMaxSaveFileBytes = 64 << 10;
  static constexpr const char* SaveFileEncryptionKey = TIDEFIRE_ADSTATS_KEY;
  static constexpr float rewardedReadyFetchInterval = 1.0f;
  // Real seconds the real wrapper waits for the SDK's initialisation where no mediation service
  // exists (a desktop with advertising keys) before the game goes on without advertisements.
  static constexpr double kInitTimeoutWithoutService = 10.0;
  // The show watchdog: a show must be displayed within kDisplayTimeout seconds of being asked for
  // and hidden within kPlayTimeout seconds of being displayed, or OnTimeout ends it. It counts
  // unscaled frame time, each frame's share capped at the engine's maximum frame time, so a stop of
  // the whole program (suspended, frames not running) does not count towards it.
  static constexpr float kDisplayTimeout = 15.0f;
  static constexpr float kPlayTimeout = 120.0f;

  AdManager();
  AdManager(const AdManager& other);  // authored settings only
  ~AdManager() override;

  // ---- set-up ----
  void Initialize(Data& data);
  void Initialize(const std::string& maxSdkKey, const std::string& maxInterstitialUnitId,
                  const std::string& maxRewardedUnitId, const std::string& maxBannerUnitId,
                  const std::string& tenjinApiKey);
  void InitializeDummy(engine::Transform* parentTransform, bool needsGdprConsent);
  void SetClickCallback(std::function<void(AdType)> listener) { onClick = std::move(listener); }
  void SetBannerLoadedCallback(std::function<void()> listener) { onBannerLoaded = std::move(listener); }
  ErrorType StartAd(int steps);
  // Start-up passes a back-off switch: false is steps 0 (a flat 3 s retry), true steps 3 (waits
  // of 2, 4, then 8 s).
  ErrorType StartAd(bool exponential) { return StartAd(exponential ? 3 : 0); }

  // ---- showing ----
  engine::Routine CoShowInterstitial(std::function<void()> onBegin);
  engine::Routine CoShowRewarded(std::function<void()> onBegin);
  engine::Routine CoShowRewardedWithCallback(std::function<void()> onBegin, std::function<void(bool)> onEnd);
  ErrorType ShowRewarded(std::function<void()> onBegin, std::function<void(bool)> onEnd);

  // ---- queries ----
  StateType State() const { return _state; }
  ErrorType LastError() const { return _lastError; }
  bool LastSucceeded() const { return _lastError == ErrorType::None; }
  bool playing() const { return _state >= StateType::WaitingInterstitial; }
  bool RewardedReady();
  // The SDK has answered: it is initialised, or its wrapper has given up on it (then the game
  // goes on without advertisements: StartAd refuses with SdkNotReady and every show is refused).
  bool SdkReady() const;
  GdprConsent NeedsGdprConsent() const;
  std::optional<bool> NeedsGdprConsentAnswer() const;
  bool IsDisconnected() const;

  // ---- banner and tools ----
  ErrorType StartBanner();
  ErrorType HideBanner();
  ErrorType ShowMediationDebugger();

  // ---- load control ----
  void DelayLoadInterstitial(float seconds) { interstitialDelayedLoadTimer = seconds; }
  void DelayLoadRewarded(float seconds) { rewardedDelayedLoadTimer = seconds; }
  void OnTimeout();
  void OnApplicationResume() { ConnectTenjin(); }

  // ---- statistics and attribution ----
  void OnLoadSaveFile(std::optional<std::vector<std::uint8_t>> encrypted, std::exception_ptr error);
  void OnAdComplete(bool isInterstitial);
  void ConnectTenjin();
  bool SendTenjinCustomEvent(const std::string& name);
  static void DeleteSaveData(const engine::Storage& storage);
  const SaveData* saveData() const { return _saveData ? &*_saveData : nullptr; }

  // ---- wrapper callbacks ----
  void OnInterstitialLoadFailed();
  void OnInterstitialFailedToDisplay();
  void OnInterstitialDisplayed();
  void OnInterstitialClicked();
  void OnInterstitialHidden();
  void OnRewardedLoadFailed();
  void OnRewardedFailedToDisplay();
  void OnRewardedDisplayed();
  void OnRewardedClicked();
  void OnRewardedReceivedReward();
  void OnRewardedHidden();
  void OnBannerLoaded();
  void OnBannerClicked();

  void Update() override;
  void OnDestroy() override;

  // ---- scene settings ----
  // The hidden tap code that opens the mediation debugger (absent: no tap code), the parent of the
  // laid-out in-game placements and the placement they are copied from.
  struct Links {
    engine::Ref<Tessel::HiddenCommand> hiddenCommand;
    engine::Ref<engine::GameObject> admixRoot;
    engine::Ref<engine::GameObject> admixPrefab;
  };
  void Setup(const Links& links) {
    _hiddenCommand = links.hiddenCommand;
    _admixRoot = links.admixRoot;
    _admixPrefab = links.admixPrefab;
  }
  const std::vector<engine::Ref<engine::GameObject>>& admixItems() const { return _admixItems; }

  // ---- inspection ----
  Tessel::MaxSdkWrapperBase* wrapper() const { return maxSdkWrapper.get(); }
  float interstitialLoadTimer() const { return interstitialDelayedLoadTimer; }
  float rewardedLoadTimer() const { return rewardedDelayedLoadTimer; }
  int interstitialFailCount() const { return interstitialLoadFailCount; }
  int rewardedFailCount() const { return rewardedLoadFailCount; }
  bool bannerVisibleFlag() const { return bannerVisible; }
  bool holdsRewardedRequest() const { return coroutine != nullptr; }
  float showWatchdogSeconds() const { return showWatchdog_; }
  // Waits for the statistics file work queued so far and runs its completions (tear-down, tests).
  void FlushSaveFile();

  // ---- start-up test seams ----
  // When false, Initialize(data) drives the real wrapper over a scripted mediation SDK that only
  // ReportSdkState brings to readiness (start-up tests script the SDK this way).
  void set_reportReadyOnInitialize(bool on) { _reportReadyOnInitialize = on; }
  // Scripted SDK: reports it initialised with the given consent state (ready = false: no report).
  // The statistics file read is finished first, so the state seen is the state reported.
  void ReportSdkState(bool ready, GdprConsent consent);
  bool adsStarted() const { return _state >= StateType::Idle; }
  bool bannerStarted() const { return bannerVisible; }

 private:
  void FillCallbacks();
  void LayOutPlacements(const Data& data);
  void RequestLoadInterstitial();
  void RequestLoadRewarded();
  float RetryDelay(int failCount) const;
  void StepShowWatchdog();
  void TrySendLoadFail(const char* name);
  // The manager's report of trouble: errors for what should not happen (a show while one runs,
  // callbacks out of order, a stalled show), warnings for an advertisement that was not there or
  // could not be shown, which everyday play meets and gets over.
  void SendError(std::string_view message, engine::LogLevel level = engine::LogLevel::Error);
  void Report(const char* words);
  void SetShowError(ErrorType e) { _lastError = _showError = e; }
  sdk::AdMediation& Mediation();
  sdk::AttributionService* Attribution();

  engine::Ref<Tessel::HiddenCommand> _hiddenCommand;
  engine::Ref<engine::GameObject> _admixRoot;
  engine::Ref<engine::GameObject> _admixPrefab;
  std::vector<engine::Ref<engine::GameObject>> _admixItems;
  StateType _state = StateType::NotInitialized;
  ErrorType _lastError = ErrorType::None;
  ErrorType _showError = ErrorType::None;  // outcome of the show in progress, kept from other requests
  Tessel::MaxSdkWrapperBase::Callbacks callbacks;
  std::unique_ptr<Tessel::MaxSdkWrapperBase> maxSdkWrapper;
  std::string tenjinApiKey;
  float interstitialDelayedLoadTimer = FLT_MAX;
  float rewardedDelayedLoadTimer = FLT_MAX;
  bool rewardedReadyCached = false;
  float rewardedReadyFetchTimer = 0;
  std::function<void()> onBegin;
  std::function<void(AdType)> onClick;
  std::function<void()> onBannerLoaded;
  bool bannerVisible = false;
  bool lastRewardedReceived = false;
  std::int32_t timeoutCount = 0;
  std::int32_t rewardedLoadFailCount = 0;
  std::int32_t interstitialLoadFailCount = 0;
  std::int32_t lastSendCeiledLoadFail = -1;
  std::int32_t loadExponentialSteps = 0;
  bool onClickFired = false;
  float showWatchdog_ = 0;  // seconds counted in the current waiting or playing state
  std::unique_ptr<Tessel::FileWriter> fileWriter;
  std::optional<SaveData> _saveData;
  // The statistics file's path and the buffers of its last write, kept for the next one.
  std::string _saveFilePath;
  std::string _saveText;
  std::vector<std::uint8_t> _saveBytes;
  std::unique_ptr<Tessel::ManualCoroutine> coroutine;

  bool _reportReadyOnInitialize = true;
  std::unique_ptr<sdk::ScriptedAdMediation> _scriptedMediation;  // when no mediation service exists
  std::unique_ptr<sdk::AttributionService> _ownAttribution;       // when no attribution service exists
};

// "{0} notLoaded failCount < {1}" bucket: 0 for sums up to 0, else 10^ceil(log10(sum)).
int CeilToLog10(int sum);
