#pragma once
// The library's earlier, simpler advertisement component: it talks to the mediation SDK directly,
// keeps one interstitial and one rewarded advertisement loaded, creates a bottom banner, connects
// attribution, and opens the mediation debugger when all four screen corners are held for ten
// seconds. Its key provider has every key empty, so in this game only the corner gesture is live.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/platform/input_state.h"
#include "game/ads/ad_keys.h"

namespace sdk {
class AdMediation;
class ScriptedAdMediation;
class AttributionService;
}  // namespace sdk

namespace Tessel::HcAd {

class AdManagerOld final : public engine::ComponentBase<AdManagerOld> {
 public:
  static constexpr float kDebuggerHoldSeconds = 10.0f;
  static constexpr float kLoadRetrySeconds = 3.0f;

  AdManagerOld() = default;
  AdManagerOld(const AdManagerOld& o);  // authored settings only
  ~AdManagerOld() override;

  bool TryShowMaxInterstitial();
  bool TryShowMaxRewardedAd();
  void ShowBanner();
  void HideBanner();
  void LoadMaxInterstitial();
  void LoadRewardedAd();

  std::function<void()> onInterstitialDisplayedEvent;
  std::function<void()> onInterstitialHiddenEvent;
  bool _automaticShowBanner = true;
  bool _openMediationDebugger = true;

  // One frame of the corner gesture over the frame's touches (pixels, origin bottom-left).
  void UpdateCornerGesture(const std::vector<engine::Touch>& touches, int screenWidth, int screenHeight, float dt);
  float debuggerTime() const { return _debuggerTime; }
  bool maxInitialized() const { return _isMaxInit; }
  // Uses this mediation SDK instead of the engine's (tests). Call before the component wakes.
  void set_mediation(sdk::AdMediation* m) { mediation_ = m; }

  void Awake() override;
  void Update() override;
  void OnApplicationResume();
  void OnDestroy() override;

 private:
  void OnSdkInitialized();
  sdk::AdMediation& Mediation();
  sdk::AttributionService* Attribution();
  template <class E, class F>
  void Subscribe(E& event, F handler);

  std::unique_ptr<Secret::SecretConfig> _config;
  bool _isMaxInit = false;
  float _debuggerTime = 0;
  float interstitialRetry_ = -1;  // seconds until a delayed load; < 0 none pending
  float rewardedRetry_ = -1;
  sdk::AdMediation* mediation_ = nullptr;
  std::unique_ptr<sdk::ScriptedAdMediation> ownMediation_;
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace Tessel::HcAd
