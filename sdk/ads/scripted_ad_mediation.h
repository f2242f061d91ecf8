#pragma once
// Mediation for tests: records every call in order and raises whatever events the test asks for.
// Nothing happens by itself: initialisation completes when the test calls CompleteInitialization,
// a unit is ready when the test says so, and every event is raised by the test (directly through
// the public events, or with the helpers below).
#include <set>
#include <string>
#include <vector>

#include "sdk/ads/ad_mediation.h"

namespace sdk {

class ScriptedAdMediation final : public AdMediation {
 public:
  void SetSdkKey(const std::string& sdkKey) override;
  void InitializeSdk() override;
  void SetHasUserConsent(bool consent) override;
  void LoadInterstitial(const std::string& unitId) override;
  bool IsInterstitialReady(const std::string& unitId) const override;
  void ShowInterstitial(const std::string& unitId) override;
  void LoadRewardedAd(const std::string& unitId) override;
  bool IsRewardedAdReady(const std::string& unitId) const override;
  void ShowRewardedAd(const std::string& unitId) override;
  void CreateBanner(const std::string& unitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& unitId, engine::Color color) override;
  void ShowBanner(const std::string& unitId) override;
  void HideBanner(const std::string& unitId) override;
  void ShowMediationDebugger() override;

  // ---- scripting ----
  void CompleteInitialization(ConsentDialogState state);
  void SetReady(const std::string& unitId, bool ready);

  // Every call as "<Operation>" or "<Operation>:<unit or argument>", in order. The SDK key itself
  // is never recorded (SetSdkKey appears without its argument).
  const std::vector<std::string>& calls() const { return calls_; }
  int Count(const std::string& call) const;
  void ClearCalls() { calls_.clear(); }
  bool hasUserConsent() const { return consent_; }
  bool sdkKeySet() const { return keySet_; }

 private:
  std::vector<std::string> calls_;
  std::set<std::string> ready_;
  bool consent_ = false;
  bool keySet_ = false;
};

}  // namespace sdk
