#pragma once
// A second reward presentation: the item pops out of a shine over a dimmed screen, turning and
// floating, under a title; optionally with claim and decline buttons. Its 3-D part is drawn by an
// overlay camera stacked on the main camera. The sequence runs on the engine's routine runner
// with unscaled tweens, so it plays while the game clock is stopped.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/ui/click_button.h"

class RewardOverRay : public engine::ComponentBase<RewardOverRay> {
 public:
  enum class State { PrePlay = 0, Appear = 1, WaitClaimOrDecline = 2, PlayClaim = 3, Close = 4 };
  using ClaimDelegete = std::function<void()>;
  using DeclineDelegate = std::function<void()>;
  using CompleteDelegate = std::function<void()>;
  using SeDelegate = std::function<void()>;

  RewardOverRay() = default;
  RewardOverRay(const RewardOverRay& o);

  // What the overlay drives. On its stage: the overlay camera, the backdrop and the dimmer, the
  // turning pivot with the shine root and its two shines, the reward root with the item's parent,
  // and the flash. On its canvas: the title, the root shown once the item is opened, the "new
  // weapon" badge, the selection root with its two banners, and the claim and decline buttons
  // (each an image and its click handler). `window` holds everything shown.
  struct Links {
    engine::Ref<engine::GameObject> window;
    engine::Ref<engine::Camera> overlayCamera;
    engine::Ref<engine::SpriteRenderer> backdrop;
    engine::Ref<engine::SpriteRenderer> dimmer;
    engine::Ref<engine::Transform> rewardTransform;
    engine::Ref<engine::Transform> shineRoot;
    engine::Ref<engine::SpriteRenderer> shine1;
    engine::Ref<engine::SpriteRenderer> shine2;
    engine::Ref<engine::Transform> rewardRoot;
    engine::Ref<engine::Transform> itemRoot;
    engine::Ref<engine::SpriteRenderer> flash;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::GameObject> openedRoot;
    engine::Ref<engine::GameObject> newWeapon;
    engine::Ref<engine::GameObject> rewardSelect;
    engine::Ref<engine::GameObject> yellowBanner;
    engine::Ref<engine::GameObject> blueBanner;
    engine::Ref<engine::Image> claimButton;
    engine::Ref<ClickButton> claim;
    engine::Ref<engine::Image> declineButton;
    engine::Ref<ClickButton> decline;
  };

  void Setup(const Links& links);
  engine::GameObject* window() const { return _window.get(); }
  ClickButton* claim() const { return _claim.get(); }
  ClickButton* decline() const { return _decline.get(); }

 private:
  engine::Ref<engine::GameObject> _window;  // everything the window shows
  engine::Ref<engine::Text> _title;
  engine::Ref<engine::Transform> _rewardRoot;
  engine::Ref<engine::GameObject> _openedRoot;
  engine::Ref<engine::Transform> _itemRoot;
  engine::Ref<engine::SpriteRenderer> _shine1;
  engine::Ref<engine::SpriteRenderer> _shine2;
  engine::Ref<engine::SpriteRenderer> _flash;
  engine::Ref<engine::GameObject> _newWeapon;
  engine::Ref<engine::GameObject> _rewardSelect;
  std::vector<engine::Ref<engine::SpriteRenderer>> _backgrounds;  // 0 the backdrop, 1 the dimmer
  engine::Ref<engine::Image> _claimButton;
  engine::Ref<engine::Image> _declineButton;
  engine::Ref<ClickButton> _claim;
  engine::Ref<ClickButton> _decline;
  engine::Ref<engine::Camera> _overayCamera;
  engine::Ref<engine::GameObject> _yellowBanner;
  engine::Ref<engine::GameObject> _blueBanner;
  engine::Ref<engine::Transform> _rewardTransform;
  engine::Ref<engine::Transform> _shineRoot;

 public:
  SeDelegate onOpenedItemSe;

  State state() const { return _state; }
  engine::GameObject* item() const { return _item.value.get(); }

  void SetTitle(const std::string& title);
  // Replaces the shown model (taken over) and places it under the item root.
  void SetReward(engine::GameObject* item, engine::Vector3 offsetPosition, engine::Vector3 rotation, float scale);
  // Resets the window to its hidden, unplayed state.
  void PrepareByOpenedItem();
  void Play(ClaimDelegete onClaim, DeclineDelegate onDecline, CompleteDelegate onComplete);
  // Called by the claim handler once the item is earned: plays the opening.
  void Claim();
  void Decline();

  void Start() override;

 private:
  void OnClickClaim();
  void OnClickDecline();
  engine::Routine CoSequence();
  void ShowRewardObject();
  void ShowShines();
  void StopRootTweens();
  // Waits t real seconds at any running time scale, one frame while the clock is stopped.
  engine::Routine CoRealWait(float seconds);

  engine::FreshOnCopy<ClaimDelegete> _onClaim;
  engine::FreshOnCopy<DeclineDelegate> _onDecline;
  engine::FreshOnCopy<CompleteDelegate> _onComplete;
  State _state = State::PrePlay;
  engine::FreshOnCopy<engine::Ref<engine::GameObject>> _item;
  engine::FreshOnCopy<engine::Tween> _shineSpin;
  engine::FreshOnCopy<engine::Tween> _rootSpin;
  engine::FreshOnCopy<engine::Tween> _rootFloat;
  engine::FreshOnCopy<engine::Tween> _rootScale;
  bool _stacked = false;
};
