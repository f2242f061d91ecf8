/*
 * Plays the mediation network for tests: requests are logged as text in calls_, and nothing
 * happens in answer until the test drives it. Loading does not make a unit ready; SetReady does,
 * and one ready_ set serves interstitials and rewarded units alike. Showing a unit uses up its
 * readiness and raises no event. InitializeSdk merely logs, so the test follows it with
 * CompleteInitialization to raise the event.
 */
#include "sdk/ads/scripted_ad_mediation.h"

#include <algorithm>

namespace sdk {

void ScriptedAdMediation::SetSdkKey(const std::string& sdkKey) {
  // Keeps whether a key was given; the key itself is neither stored nor logged.
  keySet_ = !sdkKey.empty();
  calls_.push_back("SetSdkKey");
}
void ScriptedAdMediation::InitializeSdk() { calls_.push_back("InitializeSdk"); }
void ScriptedAdMediation::SetHasUserConsent(bool consent) {
  consent_ = consent;
  calls_.push_back(consent ? "SetHasUserConsent:true" : "SetHasUserConsent:false");
}
void ScriptedAdMediation::LoadInterstitial(const std::string& unitId) { calls_.push_back("LoadInterstitial:" + unitId); }
bool ScriptedAdMediation::IsInterstitialReady(const std::string& unitId) const { return ready_.count(unitId) > 0; }
void ScriptedAdMediation::ShowInterstitial(const std::string& unitId) {
  calls_.push_back("ShowInterstitial:" + unitId);
  ready_.erase(unitId);
}
void ScriptedAdMediation::LoadRewardedAd(const std::string& unitId) { calls_.push_back("LoadRewardedAd:" + unitId); }
bool ScriptedAdMediation::IsRewardedAdReady(const std::string& unitId) const { return ready_.count(unitId) > 0; }
void ScriptedAdMediation::ShowRewardedAd(const std::string& unitId) {
  calls_.push_back("ShowRewardedAd:" + unitId);
  ready_.erase(unitId);
}
void ScriptedAdMediation::CreateBanner(const std::string& unitId, BannerPosition position) {
  calls_.push_back(std::string("CreateBanner:") + unitId +
                   (position == BannerPosition::BottomCenter ? "@BottomCenter" : "@TopCenter"));
}
void ScriptedAdMediation::SetBannerBackgroundColor(const std::string& unitId, engine::Color color) {
  // Every colour other than white logs the same text, so a test can tell just these two cases
  // apart.
  calls_.push_back("SetBannerBackgroundColor:" + unitId + (color == engine::Color::white() ? "@white" : "@other"));
}
void ScriptedAdMediation::ShowBanner(const std::string& unitId) { calls_.push_back("ShowBanner:" + unitId); }
void ScriptedAdMediation::HideBanner(const std::string& unitId) { calls_.push_back("HideBanner:" + unitId); }
void ScriptedAdMediation::ShowMediationDebugger() { calls_.push_back("ShowMediationDebugger"); }

void ScriptedAdMediation::CompleteInitialization(ConsentDialogState state) {
  SdkConfiguration config;
  config.consentDialogState = state;
  OnSdkInitializedEvent.Invoke(config);
}

void ScriptedAdMediation::SetReady(const std::string& unitId, bool ready) {
  if (ready)
    ready_.insert(unitId);
  else
    ready_.erase(unitId);
}

int ScriptedAdMediation::Count(const std::string& call) const {
  // Compares the whole logged text, argument included: after LoadInterstitial("a"),
  // "LoadInterstitial:a" counts 1 and "LoadInterstitial" counts 0.
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

}  // namespace sdk
