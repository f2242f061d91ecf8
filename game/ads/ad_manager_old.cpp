/*
 * Keeps ads ready on one mediation SDK. Awake picks the SDK, subscribes to its initialised event
 * and starts it if there is a key; that event hooks up the ad events and requests the first loads.
 * From then on the ad events and Update renew the loads: at once after an ad was hidden or could
 * not be displayed, after a delay when a load failed. Load, show and hide calls do nothing until
 * _isMaxInit is set and their unit id is non-empty. The handlers capture this, so OnDestroy must
 * run while the mediation object still exists.
 */
#include "game/ads/ad_manager_old.h"

#include "engine/core/engine.h"
#include "engine/render/screen.h"
#include "sdk/ads/scripted_ad_mediation.h"
#include "sdk/attribution/attribution.h"

namespace Tessel::HcAd {

// Config, retry timers, callbacks and subscriptions start at their defaults, so the copy needs its
// own Awake before it can load or show anything. Copied unsubscribers would remove the source's
// handlers.
AdManagerOld::AdManagerOld(const AdManagerOld& o)
    : ComponentBase(o), _automaticShowBanner(o._automaticShowBanner), _openMediationDebugger(o._openMediationDebugger),
      mediation_(o.mediation_) {}

// Harmless after an earlier OnDestroy, which leaves the list empty. The body runs before members
// are destroyed, so ownMediation_ is still there to unsubscribe from.
AdManagerOld::~AdManagerOld() { OnDestroy(); }

template <class E, class F>
void AdManagerOld::Subscribe(E& event, F handler) {
  const int id = event.Subscribe(std::move(handler));
  // Holds the event by reference: the event must outlive this entry.
  unsubscribe_.push_back([&event, id] { event.Unsubscribe(id); });
}

// The first call settles the choice and caches it: a pointer set beforehand, then the engine's
// service, then an owned fallback. Callers therefore always get an object.
sdk::AdMediation& AdManagerOld::Mediation() {
  if (mediation_) return *mediation_;
  if (auto* service = engine().Get<sdk::AdMediation>()) return *(mediation_ = service);
  // No mediation SDK on this machine: one that never initialises.
  ownMediation_ = std::make_unique<sdk::ScriptedAdMediation>();
  return *(mediation_ = ownMediation_.get());
}

sdk::AttributionService* AdManagerOld::Attribution() { return engine().Get<sdk::AttributionService>(); }

void AdManagerOld::Awake() {
  _config = std::make_unique<Secret::SecretConfig>();
  sdk::AdMediation& m = Mediation();
  // Subscribed before InitializeSdk, so the event is not missed even if it is raised during that
  // call.
  Subscribe(m.OnSdkInitializedEvent, [this](const sdk::SdkConfiguration&) { OnSdkInitialized(); });
  const std::string sdkKey = _config->maxSdkKey();
  if (!sdkKey.empty()) {
    m.SetSdkKey(sdkKey);
    m.InitializeSdk();
    // Means that initialisation was requested, not that it has finished.
    _isMaxInit = true;
  }
  const std::string attributionKey = _config->tenjinApiKey();
  if (!attributionKey.empty())
    if (sdk::AttributionService* a = Attribution())
      if (sdk::AttributionInstance* i = a->GetInstance(attributionKey)) i->Connect();
}

void AdManagerOld::OnSdkInitialized() {
  sdk::AdMediation& m = Mediation();
  const std::string interstitial = _config->maxInterstitialAdUnitId();
  const std::string rewarded = _config->maxRewardedAdUnitId();
  const std::string banner = _config->maxBannerAdUnitId();
  // A failed load just arms the timer; Update makes the next request, so repeated failures do not
  // turn into a tight loop.
  Subscribe(m.OnInterstitialLoadFailedEvent,
            [this](const std::string&, const sdk::AdErrorInfo&) { interstitialRetry_ = kLoadRetrySeconds; });
  Subscribe(m.OnInterstitialAdFailedToDisplayEvent,
            [this](const std::string&, const sdk::AdErrorInfo&) { LoadMaxInterstitial(); });
  Subscribe(m.OnInterstitialDisplayedEvent, [this](const std::string&) {
    if (onInterstitialDisplayedEvent) onInterstitialDisplayedEvent();
  });
  // The next ad is requested before the listener is told, so a reload does not depend on what the
  // listener does.
  Subscribe(m.OnInterstitialHiddenEvent, [this](const std::string&) {
    LoadMaxInterstitial();
    if (onInterstitialHiddenEvent) onInterstitialHiddenEvent();
  });
  // Comes after the subscriptions so that a failure of this first load also arms the retry.
  LoadMaxInterstitial();
  Subscribe(m.OnRewardedAdHiddenEvent, [this](const std::string&) { LoadRewardedAd(); });
  Subscribe(m.OnRewardedAdLoadFailedEvent,
            [this](const std::string&, const sdk::AdErrorInfo&) { rewardedRetry_ = kLoadRetrySeconds; });
  Subscribe(m.OnRewardedAdFailedToDisplayEvent, [this](const std::string&, const sdk::AdErrorInfo&) { LoadRewardedAd(); });
  LoadRewardedAd();
  if (!banner.empty()) {
    m.CreateBanner(banner, sdk::BannerPosition::BottomCenter);
    if (_automaticShowBanner) ShowBanner();
  }
}

// False means nothing was shown, and no load is started here. Before Awake there is no config,
// which gives an empty unit id and the same result.
bool AdManagerOld::TryShowMaxInterstitial() {
  const std::string unit = _config ? _config->maxInterstitialAdUnitId() : std::string();
  if (!_isMaxInit || unit.empty() || !Mediation().IsInterstitialReady(unit)) return false;
  Mediation().ShowInterstitial(unit);
  return true;
}

bool AdManagerOld::TryShowMaxRewardedAd() {
  const std::string unit = _config ? _config->maxRewardedAdUnitId() : std::string();
  if (!_isMaxInit || unit.empty() || !Mediation().IsRewardedAdReady(unit)) return false;
  Mediation().ShowRewardedAd(unit);
  return true;
}

void AdManagerOld::ShowBanner() {
  const std::string unit = _config ? _config->maxBannerAdUnitId() : std::string();
  if (_isMaxInit && !unit.empty()) Mediation().ShowBanner(unit);
}

void AdManagerOld::HideBanner() {
  const std::string unit = _config ? _config->maxBannerAdUnitId() : std::string();
  if (_isMaxInit && !unit.empty()) Mediation().HideBanner(unit);
}

void AdManagerOld::LoadMaxInterstitial() {
  const std::string unit = _config ? _config->maxInterstitialAdUnitId() : std::string();
  if (_isMaxInit && !unit.empty()) Mediation().LoadInterstitial(unit);
}

void AdManagerOld::LoadRewardedAd() {
  const std::string unit = _config ? _config->maxRewardedAdUnitId() : std::string();
  if (_isMaxInit && !unit.empty()) Mediation().LoadRewardedAd(unit);
}

void AdManagerOld::OnApplicationResume() {
  const std::string attributionKey = _config ? _config->tenjinApiKey() : std::string();
  if (attributionKey.empty()) return;
  if (sdk::AttributionService* a = Attribution())
    if (sdk::AttributionInstance* i = a->GetInstance(attributionKey)) i->Connect();
}

// Clearing the list makes a second call, such as the destructor's, do nothing.
void AdManagerOld::OnDestroy() {
  for (auto& u : unsubscribe_) u();
  unsubscribe_.clear();
}

void AdManagerOld::Update() {
  const float dt = engine().time().deltaTime();
  // Counts down only while a retry is pending. From 3.0 with a dt of 0.5, the sixth frame reaches
  // 0 and the seventh gives -0.5 and loads; the negative value then also means that nothing is
  // pending.
  if (interstitialRetry_ >= 0 && (interstitialRetry_ -= dt) < 0) LoadMaxInterstitial();
  if (rewardedRetry_ >= 0 && (rewardedRetry_ -= dt) < 0) LoadRewardedAd();
  if (!_openMediationDebugger) return;
  const auto* input = engine().Get<engine::InputState>();
  const engine::Screen& screen = engine::Screen::Of(engine());
  static const std::vector<engine::Touch> kNone;
  // A missing input service counts as no touches, which resets the hold.
  UpdateCornerGesture(input ? input->touches() : kNone, screen.width(), screen.height(), dt);
}

void AdManagerOld::UpdateCornerGesture(const std::vector<engine::Touch>& touches, int width, int height, float dt) {
  bool held = false;
  // Exactly four touches are needed; a fifth finger ends the hold. On a 1080 by 1920 screen w is
  // 270 and h is 480, so top left means x <= 270 and y >= 1440.
  if (touches.size() == 4) {
    const int w = width / 4;
    const int h = height / 4;
    bool topLeft = false, topRight = false, bottomLeft = false, bottomRight = false;
    for (const engine::Touch& t : touches) {
      const float x = t.position.x, y = t.position.y;
      const auto W = static_cast<float>(width), H = static_cast<float>(height);
      const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
      if (x <= fw && y >= H - fh)
        topLeft = true;
      else if (x >= W - fw && y >= H - fh)
        topRight = true;
      else if (x <= fw && y <= fh)
        bottomLeft = true;
      else if (x >= W - fw && y <= fh)
        bottomRight = true;
    }
    // A touch marks at most one corner, so all four flags require one finger in each.
    held = topLeft && topRight && bottomLeft && bottomRight;
  }
  if (!held) {
    // One frame without the full gesture starts the count again.
    _debuggerTime = 0;
    return;
  }
  _debuggerTime += dt;
  // Strictly more than the limit: with a dt of 0.5 the 21st held frame opens the debugger.
  // Resetting the time means fingers left in place must complete another full hold.
  if (_debuggerTime > kDebuggerHoldSeconds) {
    _debuggerTime = 0;
    Mediation().ShowMediationDebugger();
  }
}

}  // namespace Tessel::HcAd
