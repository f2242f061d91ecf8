#pragma once
// A stand-in for the mediation SDK, used whenever the build supplies no SDK key: random load
// times and rare failures, and a red, half-transparent rectangle in place of each advertisement
// (plus a strip for the banner), drawn on top of everything and tappable.
//
// The overlay is a screen canvas built by Start: "dummyAdCanvas" (sorting order 32767, with a graphic
// raycaster so that its images take taps) holding the images "dummyAdImage" (anchors 0.1 to 0.9)
// and "dummyBannerImage" (the bottom tenth of the screen), both disabled until shown.
#include <functional>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "game/ads/max_sdk_wrapper_base.h"

namespace Tessel {

class MaxSdkWrapperDummy;

// On each overlay image: a tap on the image (the screen UI delivers it only while the image is
// enabled) reaches the dummy's OnClick with the image's region id.
class MaxSdkWrapperDummyClickHandler final : public engine::ComponentBase<MaxSdkWrapperDummyClickHandler>,
                                             public engine::IPointerClickHandler {
 public:
  void Init(MaxSdkWrapperDummy* parent, int id);
  void OnPointerClick(engine::PointerEventData& e) override;
  int id() const { return id_; }

 private:
  MaxSdkWrapperDummy* parent_ = nullptr;
  int id_ = 0;
};

class MaxSdkWrapperDummy final : public MaxSdkWrapperBase {
 public:
  enum class LoadState { None = 0, Loading = 1, Ready = 2 };
  static constexpr int regionIdMain = 0;
  static constexpr int regionIdBanner = 1;
  static constexpr float loadFailureProbability = 0.05f;
  static constexpr float displayFailureProbability = 0.05f;
  static constexpr float rewardAcceptProbability = 0.95f;

  // Uniform numbers in [0, 1]; by default the engine's shared generator.
  using RandomSource = std::function<float()>;

  // Runs in `engine`: its overlay goes in that engine's scene, its timers follow that engine's clock.
  MaxSdkWrapperDummy(engine::Engine& engine, Callbacks callbacks, engine::Transform* parentTransform,
                     bool needsGdprConsent, RandomSource random = {});
  ~MaxSdkWrapperDummy() override;

  void Start() override;
  bool StartBanner() override;
  void HideBanner() override;
  bool SdkReady() override;
  std::optional<bool> NeedsGdprConsent() const override { return needsGdprConsent; }
  bool InterstitialReady() const override { return interstitialLoadState == LoadState::Ready; }
  bool RewardedReady() const override { return rewardedLoadState == LoadState::Ready; }
  void LoadInterstitial() override;
  void LoadRewarded() override;
  void ShowInterstitial() override;
  void ShowRewarded() override;
  void Update() override;

  void OnClick(int id);

  // ---- inspection (overlay and tests) ----
  LoadState interstitialState() const { return interstitialLoadState; }
  LoadState rewardedState() const { return rewardedLoadState; }
  float interstitialTimer() const { return interstitialLoadTimer; }
  engine::GameObject* canvasObject() const { return canvas.get(); }
  engine::Image* adImage() const { return image.get(); }
  engine::Image* bannerImageView() const { return bannerImage.get(); }

 private:
  float Random01();
  static const char* Name(LoadState s);
  void StepLoad(LoadState& state, float& timer, const Action& failed, const char* loadedLine, float dt);

  engine::Engine& engine_;
  engine::Ref<engine::GameObject> canvas;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Image> bannerImage;
  std::optional<bool> needsGdprConsent;
  engine::Ref<engine::Transform> parentTransform;
  LoadState interstitialLoadState = LoadState::None;
  LoadState rewardedLoadState = LoadState::None;
  float interstitialLoadTimer = 0;
  float rewardedLoadTimer = 0;
  bool interstitialRequested = false;
  bool rewardedRequested = false;
  float startTimer = 0;
  float endTimer = 0;
  bool sdkReady = false;
  RandomSource random_;
};

}  // namespace Tessel
