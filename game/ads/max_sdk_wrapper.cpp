/*
 * Translates the mediation SDK's events into the owner's callbacks and guards each request by how
 * far set-up has come. The constructor starts the SDK, its initialised event records the consent
 * state and sets sdkInitialized, and Start then subscribes the interstitial and rewarded events.
 * Loading and showing those two formats needs Start; banners and the debugger need just the
 * initialised SDK. An owner that set a timeout polls SdkFailed, and once that gives up, a late
 * initialisation is ignored.
 */
#include "game/ads/max_sdk_wrapper.h"

#include <stdexcept>

#include "engine/core/log.h"

namespace Tessel {

template <class E, class F>
void MaxSdkWrapper::Subscribe(E& event, F handler) {
  const int id = event.Subscribe(std::move(handler));
  // The event is held by reference and the handlers capture this, so the mediation object must
  // outlive the wrapper.
  unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
}

MaxSdkWrapper::MaxSdkWrapper(Callbacks c, sdk::AdMediation& mediation, const std::string& sdkKey,
                             std::string interstitial, std::string rewarded, std::string banner,
                             std::optional<InitTimeout> initTimeout)
    : MaxSdkWrapperBase(std::move(c)), mediation_(mediation) {
  // A failure here is logged and does not stop construction.
  try {
    EnableFacebookAdvertiserTracking(false);
  } catch (const std::exception& e) {
    engine::Log::Exception(e);
  }
  // Without a key nothing is subscribed or started, the unit ids are not taken over and no timeout
  // is armed.
  if (sdkKey.empty()) return;
  interstitialUnitId = std::move(interstitial);
  rewardedUnitId = std::move(rewarded);
  bannerUnitId = std::move(banner);
  // A timeout without a clock is ignored. The start time is read before InitializeSdk, so time
  // spent inside that call counts too.
  if (initTimeout && initTimeout->clock) {
    initTimeout_ = std::move(initTimeout);
    initStartedAt_ = initTimeout_->clock();
  }
  // Subscribed first so that an event raised during InitializeSdk is still received.
  Subscribe(mediation_.OnSdkInitializedEvent, [this](const sdk::SdkConfiguration& config) { OnSdkInitialized(config); });
  mediation_.SetSdkKey(sdkKey);
  mediation_.InitializeSdk();
}

MaxSdkWrapper::~MaxSdkWrapper() {
  for (auto& u : unsubscribe_) u();
}

void MaxSdkWrapper::EnableFacebookAdvertiserTracking(bool) {
  // No advertiser-tracking bridge on this platform.
  engine::Log::Info("Dummy of FBAdSettingsBridgeSetAdvertiserTrackingEnabled() called.");
}

// The timeout is evaluated only when this is called; no timer runs by itself. With a start at 5
// and a limit of 10, a clock of 14 gives false and 15 gives true. The result then stays true, and
// the warning is logged once because later calls return at the first line.
bool MaxSdkWrapper::SdkFailed() {
  if (initFailed_ || sdkInitialized || !initTimeout_) return initFailed_;
  if (initTimeout_->clock() - initStartedAt_ < initTimeout_->seconds) return false;
  initFailed_ = true;
  engine::Log::Warning("MaxSdkWrapper: the advertising SDK did not initialise within {} s; the game runs without advertisements",
                       initTimeout_->seconds);
  return true;
}

void MaxSdkWrapper::OnSdkInitialized(const sdk::SdkConfiguration& config) {
  if (initFailed_) return;  // given up on: the run stays without advertisements
  engine::Log::Info("MaxSdkBase.ConsentDialogState= {}", sdk::ToString(config.consentDialogState));
  switch (config.consentDialogState) {
    case sdk::ConsentDialogState::Applies: needsConsentDialog = true; break;
    case sdk::ConsentDialogState::DoesNotApply: needsConsentDialog = false; break;
    // Clears any earlier answer, so unknown stays distinct from both yes and no.
    case sdk::ConsentDialogState::Unknown: needsConsentDialog.reset(); break;
  }
  sdkInitialized = true;
}

// Call after the SDK has initialised: before that both Initialize calls return without
// subscribing. Calling again later is fine, as each format is set up once. Consent is passed on
// before either format is set up.
void MaxSdkWrapper::Start() {
  if (NeedsGdprConsent() == true) {
    engine::Log::Info("MaxSdkWrapper.Start() : MaxSdk.SetHasUserConsent(true)");
    mediation_.SetHasUserConsent(true);
  }
  InitializeInterstitial();
  InitializeRewarded();
}

void MaxSdkWrapper::InitializeInterstitial() {
  // The last condition prevents a second set of handlers, which would deliver each event twice. No
  // ad is loaded here; that takes LoadInterstitial.
  if (!sdkInitialized || interstitialUnitId.empty() || interstitialInitialized) return;
  // The handlers drop the unit id and error details, so the owner learns just which event
  // happened.
  Subscribe(mediation_.OnInterstitialLoadFailedEvent,
            [this](const std::string&, const sdk::AdErrorInfo&) { Invoke(callbacks.OnInterstitialLoadFailed); });
  Subscribe(mediation_.OnInterstitialAdFailedToDisplayEvent,
            [this](const std::string&, const sdk::AdErrorInfo&) { Invoke(callbacks.OnInterstitialFailedToDisplay); });
  Subscribe(mediation_.OnInterstitialDisplayedEvent, [this](const std::string&) { Invoke(callbacks.OnInterstitialDisplayed); });
  Subscribe(mediation_.OnInterstitialClickedEvent, [this](const std::string&) { Invoke(callbacks.OnInterstitialClicked); });
  Subscribe(mediation_.OnInterstitialHiddenEvent, [this](const std::string&) { Invoke(callbacks.OnInterstitialHidden); });
  interstitialInitialized = true;
}

void MaxSdkWrapper::InitializeRewarded() {
  if (!sdkInitialized || rewardedUnitId.empty() || rewardedInitialized) return;
  Subscribe(mediation_.OnRewardedAdLoadFailedEvent,
            [this](const std::string&, const sdk::AdErrorInfo&) { Invoke(callbacks.OnRewardedLoadFailed); });
  Subscribe(mediation_.OnRewardedAdFailedToDisplayEvent,
            [this](const std::string&, const sdk::AdErrorInfo&) { Invoke(callbacks.OnRewardedFailedToDisplay); });
  Subscribe(mediation_.OnRewardedAdDisplayedEvent, [this](const std::string&) { Invoke(callbacks.OnRewardedDisplayed); });
  Subscribe(mediation_.OnRewardedAdClickedEvent, [this](const std::string&) { Invoke(callbacks.OnRewardedClicked); });
  // The reward and the closing of the ad are separate events, each passed on as it arrives, so the
  // owner must not take hidden to mean rewarded.
  Subscribe(mediation_.OnRewardedAdReceivedRewardEvent,
            [this](const std::string&, const sdk::AdReward&) { Invoke(callbacks.OnRewardedReceivedReward); });
  Subscribe(mediation_.OnRewardedAdHiddenEvent, [this](const std::string&) { Invoke(callbacks.OnRewardedHidden); });
  rewardedInitialized = true;
}

// interstitialInitialized already implies an initialised SDK and a non-empty unit id, so neither
// is tested again.
bool MaxSdkWrapper::InterstitialReady() const {
  return interstitialInitialized && mediation_.IsInterstitialReady(interstitialUnitId);
}

bool MaxSdkWrapper::RewardedReady() const { return rewardedInitialized && mediation_.IsRewardedAdReady(rewardedUnitId); }

void MaxSdkWrapper::LoadInterstitial() {
  if (interstitialInitialized) mediation_.LoadInterstitial(interstitialUnitId);
}

void MaxSdkWrapper::LoadRewarded() {
  if (rewardedInitialized) mediation_.LoadRewardedAd(rewardedUnitId);
}

void MaxSdkWrapper::ShowInterstitial() {
  if (InterstitialReady()) {
    engine::Log::Info("MaxSdk.ShowInterstitial");
    mediation_.ShowInterstitial(interstitialUnitId);
  } else {
    // An ad that is not ready is reported as a failed load, so the owner can handle both in one
    // place. The callback runs before this method returns, so an owner that shows again directly
    // from it would recurse.
    Invoke(callbacks.OnInterstitialLoadFailed);
  }
}

void MaxSdkWrapper::ShowRewarded() {
  if (RewardedReady()) {
    engine::Log::Info("MaxSdk.ShowRewarded");
    mediation_.ShowRewardedAd(rewardedUnitId);
  } else {
    Invoke(callbacks.OnRewardedLoadFailed);
  }
}

bool MaxSdkWrapper::StartBanner() {
  // Start is not required for a banner, as its events are subscribed here.
  if (sdkInitialized && !bannerUnitId.empty()) {
    // A banner started again after a hide is created again, but its events are delivered once.
    if (!bannerSubscribed_) {
      Subscribe(mediation_.OnBannerAdClickedEvent, [this](const std::string&) { Invoke(callbacks.OnBannerClicked); });
      Subscribe(mediation_.OnBannerAdLoadedEvent, [this](const std::string&) { Invoke(callbacks.OnBannerLoaded); });
      bannerSubscribed_ = true;
    }
    mediation_.CreateBanner(bannerUnitId, sdk::BannerPosition::BottomCenter);
    mediation_.SetBannerBackgroundColor(bannerUnitId, engine::Color::white());
    mediation_.ShowBanner(bannerUnitId);
  }
  return false;
}

void MaxSdkWrapper::HideBanner() {
  // The banner subscriptions stay in place, which is why bannerSubscribed_ is not reset.
  if (sdkInitialized && !bannerUnitId.empty()) mediation_.HideBanner(bannerUnitId);
}

void MaxSdkWrapper::ShowMediationDebugger() {
  if (sdkInitialized) mediation_.ShowMediationDebugger();
}

}  // namespace Tessel
