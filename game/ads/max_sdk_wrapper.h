#pragma once
// The wrapper over the platform's ad mediation SDK (sdk::AdMediation).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/max_sdk_wrapper_base.h"
#include "sdk/ads/ad_mediation.h"

namespace Tessel {

class MaxSdkWrapper final : public MaxSdkWrapperBase {
 public:
  // Seconds on some steady clock; the wrapper only takes differences.
  using Clock = std::function<double()>;
  // How long to wait for the SDK's initialisation before giving up on it (SdkFailed), measured on
  // `clock`. Without one the wrapper waits for as long as it takes.
  struct InitTimeout {
    Clock clock;
    double seconds = 0;
  };

  // Starts SDK initialisation unless `sdkKey` is empty (the wrapper then stays not ready for ever).
  // `mediation` must outlive the wrapper.
  MaxSdkWrapper(Callbacks callbacks, sdk::AdMediation& mediation, const std::string& sdkKey,
                std::string interstitialUnitId, std::string rewardedUnitId, std::string bannerUnitId,
                std::optional<InitTimeout> initTimeout = std::nullopt);
  ~MaxSdkWrapper() override;

  void Start() override;
  bool StartBanner() override;
  void HideBanner() override;
  bool SdkReady() override { return sdkInitialized; }
  // Once the time-out has run out before the SDK initialised: logs one line, and from then on a
  // late initialisation is ignored.
  bool SdkFailed() override;
  std::optional<bool> NeedsGdprConsent() const override { return needsConsentDialog; }
  bool InterstitialReady() const override;
  bool RewardedReady() const override;
  void LoadInterstitial() override;
  void LoadRewarded() override;
  void ShowInterstitial() override;
  void ShowRewarded() override;
  void ShowMediationDebugger() override;

 private:
  static void EnableFacebookAdvertiserTracking(bool enabled);
  void OnSdkInitialized(const sdk::SdkConfiguration& config);
  void InitializeInterstitial();
  void InitializeRewarded();
  template <class E, class F>
  void Subscribe(E& event, F handler);

  sdk::AdMediation& mediation_;
  bool sdkInitialized = false;
  bool interstitialInitialized = false;
  bool rewardedInitialized = false;
  std::string interstitialUnitId;
  std::string rewardedUnitId;
  std::string bannerUnitId;
  std::optional<bool> needsConsentDialog;
  std::optional<InitTimeout> initTimeout_;
  double initStartedAt_ = 0;
  bool initFailed_ = false;
  bool bannerSubscribed_ = false;
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace Tessel
