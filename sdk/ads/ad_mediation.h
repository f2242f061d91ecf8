#pragma once
// Advertisement mediation: the operations and events the advertisement wrapper uses, and nothing
// else. A platform build supplies an implementation that talks to its mediation network; the
// desktop build has none (no network implementation), and tests use ScriptedAdMediation.
//
// Every event is raised on the frame thread.
#include <string>

#include "engine/render/color.h"
#include "sdk/ads/event.h"

namespace sdk {

// What the mediation network says about the consent dialog once it is initialised.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };
const char* ToString(ConsentDialogState state);

struct SdkConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

struct AdErrorInfo {
  int code = 0;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

class AdMediation {
 public:
  virtual ~AdMediation() = default;

  // ---- set-up and consent ----
  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  // Starts initialisation; OnSdkInitializedEvent follows (later, or never without a network).
  virtual void InitializeSdk() = 0;
  virtual void SetHasUserConsent(bool consent) = 0;

  // ---- full-screen units ----
  virtual void LoadInterstitial(const std::string& unitId) = 0;
  virtual bool IsInterstitialReady(const std::string& unitId) const = 0;
  virtual void ShowInterstitial(const std::string& unitId) = 0;
  virtual void LoadRewardedAd(const std::string& unitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& unitId) const = 0;
  virtual void ShowRewardedAd(const std::string& unitId) = 0;

  // ---- banner ----
  virtual void CreateBanner(const std::string& unitId, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& unitId, engine::Color color) = 0;
  virtual void ShowBanner(const std::string& unitId) = 0;
  virtual void HideBanner(const std::string& unitId) = 0;

  // ---- tools ----
  virtual void ShowMediationDebugger() = 0;

  // ---- events ----
  Event<const SdkConfiguration&> OnSdkInitializedEvent;

  Event<const std::string&, const AdErrorInfo&> OnInterstitialLoadFailedEvent;
  Event<const std::string&, const AdErrorInfo&> OnInterstitialAdFailedToDisplayEvent;
  Event<const std::string&> OnInterstitialDisplayedEvent;
  Event<const std::string&> OnInterstitialClickedEvent;
  Event<const std::string&> OnInterstitialHiddenEvent;

  Event<const std::string&, const AdErrorInfo&> OnRewardedAdLoadFailedEvent;
  Event<const std::string&, const AdErrorInfo&> OnRewardedAdFailedToDisplayEvent;
  Event<const std::string&> OnRewardedAdDisplayedEvent;
  Event<const std::string&> OnRewardedAdClickedEvent;
  Event<const std::string&, const AdReward&> OnRewardedAdReceivedRewardEvent;
  Event<const std::string&> OnRewardedAdHiddenEvent;

  Event<const std::string&> OnBannerAdClickedEvent;
  Event<const std::string&> OnBannerAdLoadedEvent;
};

}  // namespace sdk
