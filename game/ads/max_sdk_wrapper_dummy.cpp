/*
 * Plays the part of the ad SDK with timers and random draws, reporting through the same callbacks.
 * SdkReady must be polled until a draw succeeds, because Update does nothing before that; Start
 * builds the overlay. Load calls set a state and a timer that Update runs down, and show calls
 * only raise a request flag. Update then turns the request into a failure or into two timers, one
 * before the ad appears and one while it is on screen. The request flag stays up for the whole
 * show and tells Update and OnClick which kind of ad is running.
 */
#include "game/ads/max_sdk_wrapper_dummy.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ads_util.h"

namespace Tessel {

// Also serves to detach: the dummy's destructor calls it with a null parent and the unchanged id,
// after which taps are dropped.
void MaxSdkWrapperDummyClickHandler::Init(MaxSdkWrapperDummy* parent, int id) {
  parent_ = parent;
  id_ = id;
}

void MaxSdkWrapperDummyClickHandler::OnPointerClick(engine::PointerEventData&) {
  auto* img = GetComponent<engine::Image>();
  if (!parent_ || !img || !img->isActiveAndEnabled()) return;
  parent_->OnClick(id_);
}

MaxSdkWrapperDummy::MaxSdkWrapperDummy(engine::Engine& engine, Callbacks c, engine::Transform* parent, bool consent,
                                       RandomSource random)
    : MaxSdkWrapperBase(std::move(c)), engine_(engine), parentTransform(parent), random_(std::move(random)) {
  // With no network reachable the answer stays empty, so NeedsGdprConsent gives unknown instead of
  // a yes or no.
  if (NetworkReachable(engine_)) needsGdprConsent = consent;
}

MaxSdkWrapperDummy::~MaxSdkWrapperDummy() {
  if (canvas) {
    // The click handlers must not reach this wrapper any more.
    for (auto* h : canvas->GetComponentsInChildren<MaxSdkWrapperDummyClickHandler>(true)) h->Init(nullptr, h->id());
    canvas->scene()->Destroy(canvas.get());
  }
}

// An injected source can make runs repeatable. One fixed at 0.5 gives loads of 0.5 + 0.5 * 2.5 =
// 1.75 s that succeed, but SdkReady then stays false, since 0.5 is not below 0.01.
float MaxSdkWrapperDummy::Random01() {
  if (random_) return random_();
  return engine_.random().value();
}

const char* MaxSdkWrapperDummy::Name(LoadState s) {
  switch (s) {
    case LoadState::None: return "None";
    case LoadState::Loading: return "Loading";
    case LoadState::Ready: return "Ready";
  }
  return "None";
}

bool MaxSdkWrapperDummy::SdkReady() {
  // Each poll has about a one in a hundred chance, so readiness takes some 100 polls on average;
  // once true it is kept and no further number is drawn.
  if (!sdkReady && Random01() < 0.01f) sdkReady = true;
  return sdkReady;
}

void MaxSdkWrapperDummy::Start() {
  if (canvas) return;
  engine::Scene& scene = engine_.scene();
  engine::GameObject* canvasObject = scene.CreateGameObject("dummyAdCanvas", parentTransform.get());
  auto* c = canvasObject->AddComponent<engine::Canvas>();
  c->set_renderMode(engine::CanvasRenderMode::ScreenSpaceOverlay);
  c->set_sortingOrder(32767);
  canvasObject->AddComponent<engine::GraphicRaycaster>();
  canvas = canvasObject;

  // Zero size delta and offset make the rectangle fill its anchors exactly: 0.1 to 0.9 covers 80%
  // of the parent's width and height.
  auto makeImage = [&](const char* name, engine::Vector2 min, engine::Vector2 max, engine::Vector2 pivot, int id) {
    engine::GameObject* go = scene.CreateGameObject(name, canvasObject->transform());
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->set_anchorMin(min);
    rect->set_anchorMax(max);
    rect->set_pivot(pivot);
    rect->set_sizeDelta({0, 0});
    rect->set_anchoredPosition({0, 0});
    auto* img = go->AddComponent<engine::Image>();
    img->set_color(engine::Color(1, 0, 0, 0.5f));
    img->set_enabled(false);
    go->AddComponent<MaxSdkWrapperDummyClickHandler>()->Init(this, id);
    return img;
  };
  image = makeImage("dummyAdImage", {0.1f, 0.1f}, {0.9f, 0.9f}, {0.5f, 0.5f}, regionIdMain);
  bannerImage = makeImage("dummyBannerImage", {0, 0}, {1, 0.1f}, {0.5f, 0}, regionIdBanner);
}

bool MaxSdkWrapperDummy::StartBanner() {
  if (bannerImage) bannerImage->set_enabled(true);
  return true;
}

void MaxSdkWrapperDummy::HideBanner() {
  engine::Log::ServiceReport(engine::LogLevel::Info, "Disable banner");
  if (bannerImage) bannerImage->set_enabled(false);
}

void MaxSdkWrapperDummy::LoadInterstitial() {
  if (interstitialLoadState == LoadState::None) {
    // Between 0.5 and 3 seconds; a draw of 0.2 gives 0.5 + 0.2 * 2.5 = 1 second.
    interstitialLoadTimer = 0.5f + Random01() * 2.5f;
    interstitialLoadState = LoadState::Loading;
  } else {
    // A load asked for while one runs or one is ready changes nothing, as with the SDK.
    ServiceReportLine(engine::LogLevel::Info, "MaxSdkWrapperDummy.LoadInterstitial : busy! {}",
                      Name(interstitialLoadState));
  }
}

void MaxSdkWrapperDummy::LoadRewarded() {
  if (rewardedLoadState == LoadState::None) {
    rewardedLoadTimer = 0.5f + Random01() * 2.5f;
    rewardedLoadState = LoadState::Loading;
  } else {
    ServiceReportLine(engine::LogLevel::Info, "MaxSdkWrapperDummy.LoadRewarded : busy! {}", Name(rewardedLoadState));
  }
}

void MaxSdkWrapperDummy::ShowInterstitial() {
  if (InterstitialReady()) interstitialRequested = true;
}

void MaxSdkWrapperDummy::ShowRewarded() {
  if (RewardedReady()) rewardedRequested = true;
}

void MaxSdkWrapperDummy::StepLoad(LoadState& state, float& timer, const Action& failed, const char* loadedLine,
                                  float dt) {
  if (state != LoadState::Loading) return;
  timer -= dt;
  if (timer > 0) return;
  if (Random01() < loadFailureProbability) {
    // The state goes back to None before the callback, so a handler that asks for a new load at
    // once is accepted and not turned away as busy. Success has no callback; it is seen by polling
    // the ready query.
    state = LoadState::None;
    Invoke(failed);
  } else {
    engine::Log::ServiceReport(engine::LogLevel::Info, loadedLine);
    state = LoadState::Ready;
  }
}

void MaxSdkWrapperDummy::Update() {
  if (!sdkReady) return;
  const float dt = engine_.time().unscaledDeltaTime();
  // Loads advance ahead of the early returns below, so the next ad can load while one is on
  // screen.
  StepLoad(interstitialLoadState, interstitialLoadTimer, callbacks.OnInterstitialLoadFailed, "Dummy Interstitial Loaded.", dt);
  StepLoad(rewardedLoadState, rewardedLoadTimer, callbacks.OnRewardedLoadFailed, "Dummy Rewarded Loaded.", dt);

  if (startTimer > 0) {
    startTimer -= dt;
    // Reaching exactly 0 counts as run out; otherwise a frame time that divides the delay would
    // skip the displayed callback and leave the manager waiting.
    if (startTimer <= 0) {
      Invoke(interstitialRequested ? callbacks.OnInterstitialDisplayed : callbacks.OnRewardedDisplayed);
      if (image) image->set_enabled(true);
    }
    return;
  }
  if (endTimer > 0) {
    endTimer -= dt;
    if (endTimer <= 0) {
      if (image) image->set_enabled(false);
      if (interstitialRequested) {
        Invoke(callbacks.OnInterstitialHidden);
      } else if (rewardedRequested) {
        if (Random01() < rewardAcceptProbability) Invoke(callbacks.OnRewardedReceivedReward);
        Invoke(callbacks.OnRewardedHidden);
      }
      interstitialRequested = false;
      rewardedRequested = false;
    }
    return;
  }
  if (interstitialRequested) {
    if (interstitialLoadState != LoadState::Ready) return;
    // The loaded ad is used up even if displaying it fails, so a new load is accepted from here
    // on, including from inside the callbacks.
    interstitialLoadState = LoadState::None;
    if (Random01() < displayFailureProbability) {
      Invoke(callbacks.OnInterstitialFailedToDisplay);
      interstitialRequested = false;
    } else {
      // Both timers are set together but run one after the other: Displayed comes after about 0.5
      // s and Hidden about 2 s later.
      startTimer = 0.5f;
      endTimer = 2.0f;
    }
  } else if (rewardedRequested) {
    if (rewardedLoadState != LoadState::Ready) return;
    rewardedLoadState = LoadState::None;
    if (Random01() < displayFailureProbability) {
      Invoke(callbacks.OnRewardedFailedToDisplay);
      rewardedRequested = false;
    } else {
      startTimer = 1.0f;
      endTimer = 2.0f;
    }
  }
}

void MaxSdkWrapperDummy::OnClick(int id) {
  if (id == regionIdMain) {
    if (interstitialRequested)
      Invoke(callbacks.OnInterstitialClicked);
    else if (rewardedRequested)
      Invoke(callbacks.OnRewardedClicked);
  } else if (id == regionIdBanner) {
    Invoke(callbacks.OnBannerClicked);
  }
}

}  // namespace Tessel
