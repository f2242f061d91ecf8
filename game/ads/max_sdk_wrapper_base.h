#pragma once
// What the advertisement manager talks to instead of the mediation SDK: a small fixed set of
// operations, with every SDK event coming back through one record of thirteen callbacks.
//
// Promises of every wrapper: construction never fails or blocks (readiness is polled through
// SdkReady, a given-up initialisation through SdkFailed); NeedsGdprConsent means something only once SdkReady is true; Start is called once,
// after SdkReady; loads return at once and a failure comes back as a load-failed callback; a show
// produces Displayed, any number of Clicked, (rewarded) ReceivedReward if granted, then Hidden, or
// FailedToDisplay instead; Update is called once per frame while started; all callbacks arrive on
// the frame thread.
#include <functional>
#include <optional>

namespace Tessel {

class MaxSdkWrapperBase {
 public:
  using Action = std::function<void()>;

  // Any of these may be empty; a wrapper invokes an action only when it is set.
  struct Callbacks {
    Action OnBannerLoaded;
    Action OnBannerClicked;
    Action OnInterstitialLoadFailed;
    Action OnInterstitialFailedToDisplay;
    Action OnInterstitialDisplayed;
    Action OnInterstitialClicked;
    Action OnInterstitialHidden;
    Action OnRewardedLoadFailed;
    Action OnRewardedFailedToDisplay;
    Action OnRewardedDisplayed;
    Action OnRewardedClicked;
    Action OnRewardedReceivedReward;
    Action OnRewardedHidden;
  };

  explicit MaxSdkWrapperBase(Callbacks c) : callbacks(std::move(c)) {}
  virtual ~MaxSdkWrapperBase() = default;
  MaxSdkWrapperBase(const MaxSdkWrapperBase&) = delete;
  MaxSdkWrapperBase& operator=(const MaxSdkWrapperBase&) = delete;

  virtual void Start() = 0;
  virtual bool StartBanner() = 0;
  virtual void HideBanner() = 0;
  virtual bool SdkReady() = 0;  // not const: the dummy draws a random number per query
  // True once the wrapper has given up on the SDK ever initialising: SdkReady then stays false and
  // no advertisement runs. Not const: the answer may depend on the time of the query.
  virtual bool SdkFailed() { return false; }
  virtual std::optional<bool> NeedsGdprConsent() const = 0;
  virtual bool InterstitialReady() const = 0;
  virtual bool RewardedReady() const = 0;
  virtual void LoadInterstitial() = 0;
  virtual void LoadRewarded() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void ShowRewarded() = 0;
  virtual void Update() {}
  virtual void ShowMediationDebugger() {}

 protected:
  static void Invoke(const Action& a) {
    if (a) a();
  }

  Callbacks callbacks;
};

}  // namespace Tessel
