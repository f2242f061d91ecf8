/*
 * Runs a reward reveal as a state machine: Play stores the callbacks and starts CoSequence, which
 * fades in the background, shows the item and, when a claim callback was given, waits until _state
 * changes. Claim, Decline and the click handlers only set that state or forward the click; the
 * routine does the visible work when it resumes. The working order is Setup, PrepareByOpenedItem,
 * SetReward, then Play, since preparing destroys the held item. Looping tweens are kept in members
 * so that they can be killed.
 */
#include "game/ui/reward_over_ray.h"

#include "engine/core/engine.h"
#include "engine/core/routine_runner.h"
#include "engine/core/scene.h"
#include "engine/core/waits.h"
#include "engine/tween/tweens.h"
#include "game/data/constant.h"
#include "game/effects/tween_utils.h"
#include "game/effects/util.h"

using Tessel::HyperCasual::Util;

RewardOverRay::RewardOverRay(const RewardOverRay&) = default;

void RewardOverRay::Setup(const Links& links) {
  _window = links.window;
  _overayCamera = links.overlayCamera;
  _backgrounds = {links.backdrop, links.dimmer};
  _rewardTransform = links.rewardTransform;
  _shineRoot = links.shineRoot;
  _shine1 = links.shine1;
  _shine2 = links.shine2;
  _rewardRoot = links.rewardRoot;
  _itemRoot = links.itemRoot;
  _flash = links.flash;
  _title = links.title;
  _openedRoot = links.openedRoot;
  _newWeapon = links.newWeapon;
  _rewardSelect = links.rewardSelect;
  _yellowBanner = links.yellowBanner;
  _blueBanner = links.blueBanner;
  _claimButton = links.claimButton;
  _claim = links.claim;
  _declineButton = links.declineButton;
  _decline = links.decline;
}

namespace {
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->SetActive(on);
}
template <class C>
void ShowOf(const engine::Ref<C>& c, bool on) {
  if (C* x = c.get()) x->gameObject()->SetActive(on);
}
}  // namespace

void RewardOverRay::Start() {
  // Play calls this too, so the flag keeps the overlay from being stacked twice. It is set only on
  // success, so a missing camera is looked for again at the next Play.
  if (_stacked) return;
  engine::Camera* main = engine::Camera::main(engine());
  if (engine::Camera* overlay = _overayCamera.get(); main && overlay) {
    overlay->set_renderType(engine::CameraRenderType::Overlay);
    main->AddToStack(overlay);
    _stacked = true;
  }
}

void RewardOverRay::SetTitle(const std::string& title) {
  if (engine::Text* t = _title.get()) t->set_text(title);
}

void RewardOverRay::SetReward(engine::GameObject* item, engine::Vector3 offsetPosition, engine::Vector3 rotation, float scale) {
  // Passing the held item again keeps it and only sets its pose anew; passing null removes the
  // model.
  if (engine::GameObject* old = _item.value.get(); old && old != item) gameObject()->scene()->Destroy(old);
  _item.value = item;
  engine::Transform* root = _itemRoot.get();
  if (root) root->gameObject()->SetActive(true);
  if (!item) return;
  if (root) item->transform()->SetParent(root, false);
  Util::ChangeLayerWithChildren(item, Constant::Shared().defaultLayer);
  item->transform()->set_localPosition(offsetPosition);
  item->transform()->set_localRotation(engine::Quaternion::Euler(rotation));
  item->transform()->set_localScale({scale, scale, scale});
  item->SetActive(true);
}

void RewardOverRay::StopRootTweens() {
  TweenUtils::Kill(_rootSpin.value);
  TweenUtils::Kill(_rootFloat.value);
  TweenUtils::Kill(_rootScale.value);
}

// Hides the parts as well as the window, because CoSequence switches them on step by step and
// would otherwise start with leftovers of the previous run.
void RewardOverRay::PrepareByOpenedItem() {
  _state = State::PrePlay;
  if (engine::GameObject* old = _item.value.get()) gameObject()->scene()->Destroy(old);
  _item.value = nullptr;
  Show(_window, false);
  for (auto& b : _backgrounds) ShowOf(b, false);
  ShowOf(_rewardRoot, false);
  Show(_openedRoot, false);
  ShowOf(_itemRoot, false);
  TweenUtils::Kill(_shineSpin.value);
  StopRootTweens();
  ShowOf(_shine1, false);
  ShowOf(_shine2, false);
  ShowOf(_flash, false);
  ShowOf(_claimButton, false);
  ShowOf(_declineButton, false);
  Show(_newWeapon, false);
  Show(_rewardSelect, false);
}

// The callbacks must be stored before the routine starts, because CoSequence chooses its branch by
// whether onClaim is set.
void RewardOverRay::Play(ClaimDelegete onClaim, DeclineDelegate onDecline, CompleteDelegate onComplete) {
  Start();
  _onClaim.value = std::move(onClaim);
  _onDecline.value = std::move(onDecline);
  _onComplete.value = std::move(onComplete);
  if (ClickButton* c = _claim.get()) c->SetListener([this] { OnClickClaim(); });
  if (ClickButton* d = _decline.get()) d->SetListener([this] { OnClickDecline(); });
  Show(_window, true);
  engine().routines().Start(*this, CoSequence());
}

// Takes effect only while CoSequence waits for the choice; a state set during the opening fade is
// overwritten later.
void RewardOverRay::Claim() { _state = State::PlayClaim; }
void RewardOverRay::Decline() { _state = State::Close; }

void RewardOverRay::OnClickClaim() {
  if (_state != State::WaitClaimOrDecline) return;
  // The state is not changed here: the choice stays open until the receiver calls Claim.
  if (_onClaim.value) _onClaim.value();
}

void RewardOverRay::OnClickDecline() {
  if (_state != State::WaitClaimOrDecline) return;
  // The callback runs before the state changes, so Close wins over any state the callback may have
  // set.
  if (_onDecline.value) _onDecline.value();
  _state = State::Close;
}

engine::Routine RewardOverRay::CoRealWait(float seconds) {
  // WaitForSeconds counts game time, so the time scale is multiplied in: 3 s at scale 0.5 asks for
  // 1.5 game seconds, which last 3 real ones.
  co_yield std::make_shared<engine::WaitForSeconds>(seconds * engine().time().timeScale());
}

void RewardOverRay::ShowRewardObject() {
  if (engine::Transform* root = _rewardRoot.get()) {
    root->gameObject()->SetActive(true);
    root->set_localScale({0, 0, 0});
    _rootScale.value = engine::Tweens::Scale(root, 1, 0.35f);
    _rootScale.value.SetEase(engine::Ease::OutBack).SetUpdate(true);
    // Relative turns of 360 degrees in 6 s add up without a jump, giving a steady 60 degrees a
    // second.
    _rootSpin.value = engine::Tweens::LocalRotate(root, {0, 360, 0}, 6);
    _rootSpin.value.SetRelative().SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Incremental).SetUpdate(true);
    // The resting position is read before the float starts; the path rises 0.05 above it and comes
    // back in 1.2 s.
    engine::Vector3 p = root->localPosition();
    _rootFloat.value = engine::Tweens::LocalPath(root, {p + engine::Vector3(0, 0.05f, 0), p}, 1.2f);
    _rootFloat.value.SetEase(engine::Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true);
  }
  ShowShines();
}

// The two shines fade in behind the reward; the first one turns slowly.
void RewardOverRay::ShowShines() {
  for (auto* shine : {_shine1.get(), _shine2.get()})
    if (shine) {
      shine->gameObject()->SetActive(true);
      Util::SetAlpha(shine, 0);
      engine::Tweens::Fade(shine, 0.5f, 0.5f).SetUpdate(true);
    }
  if (engine::SpriteRenderer* s1 = _shine1.get()) {
    // The claim path runs this method twice, and a second relative spin on the same transform
    // would compete with the first.
    TweenUtils::Kill(_shineSpin.value);
    _shineSpin.value = engine::Tweens::LocalRotate(s1->transform(), {0, 0, -360}, 11);
    _shineSpin.value.SetRelative().SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Incremental).SetUpdate(true);
  }
}

engine::Routine RewardOverRay::CoSequence() {
  _state = State::Appear;
  for (auto& b : _backgrounds)
    if (engine::SpriteRenderer* s = b.get()) {
      s->gameObject()->SetActive(true);
      Util::SetAlpha(s, 0);
    }
  // The dimmer, index 1, finishes its fade to 0.5 before the backdrop, index 0, starts towards
  // 0.96; together they take 0.5 s.
  if (_backgrounds.size() > 1 && _backgrounds[1])
    co_yield engine::Tweens::Fade(_backgrounds[1].get(), 0.5f, 0.25f).SetUpdate(true).WaitForCompletion();
  if (!_backgrounds.empty() && _backgrounds[0])
    co_yield engine::Tweens::Fade(_backgrounds[0].get(), 0.96f, 0.25f).SetUpdate(true).WaitForCompletion();

  // Without a claim callback there is nothing to choose: the item is shown for 3 s and the window
  // closes by itself.
  if (!_onClaim.value) {
    Show(_newWeapon, true);
    ShowRewardObject();
    co_yield CoRealWait(3);
  } else {
    Show(_rewardSelect, true);
    if (engine::Transform* t = _rewardTransform.get()) t->set_localScale({0.6f, 0.6f, 0.6f});
    ShowRewardObject();
    Show(_yellowBanner, true);
    Show(_blueBanner, false);
    // Clicks are ignored until this point, as both handlers test for this state.
    _state = State::WaitClaimOrDecline;
    if (engine::Image* c = _claimButton.get()) {
      c->gameObject()->SetActive(true);
      c->transform()->set_localScale({0, 0, 0});
      engine::Tweens::Scale(c->transform(), 1, 0.35f).SetEase(engine::Ease::OutBack).SetUpdate(true);
    }
    if (engine::Image* d = _declineButton.get()) {
      d->gameObject()->SetActive(true);
      Util::SetAlpha(d, 0);
      engine::Tweens::Fade(d, 1, 1).SetDelay(2).SetUpdate(true);
    }
    while (_state == State::WaitClaimOrDecline) co_yield nullptr;

    if (engine::Transform* t = _rewardTransform.get()) t->set_localScale({1, 1, 1});
    ShowOf(_claimButton, false);
    ShowOf(_declineButton, false);
    if (_state == State::PlayClaim) {
      Show(_yellowBanner, false);
      Show(_blueBanner, true);
      if (engine::Transform* root = _rewardRoot.get()) {
        root->set_localScale({0, 0, 0});
        TweenUtils::Kill(_rootScale.value);
        _rootScale.value = engine::Tweens::Scale(root, 1, 0.35f);
        _rootScale.value.SetEase(engine::Ease::OutBack).SetUpdate(true);
      }
      ShowShines();
      co_yield CoRealWait(0.25f);
      StopRootTweens();
      // The pop takes 0.35 s but was stopped after about 0.25 s, so the final scale is set by hand
      // before the punch.
      if (engine::Transform* root = _rewardRoot.get()) root->set_localScale({1, 1, 1});
      if (engine::SpriteRenderer* f = _flash.get()) {
        f->gameObject()->SetActive(true);
        Util::SetAlpha(f, 1);
        engine::Tweens::Fade(f, 0, 0.25f).SetEase(engine::Ease::InCirc).SetUpdate(true);
      }
      if (onOpenedItemSe) onOpenedItemSe();
      if (engine::Transform* root = _rewardRoot.get())
        engine::Tweens::PunchScale(root, {0.2f, 0.2f, 0.2f}, 0.5f, 20, 1).SetUpdate(true);
      co_yield std::make_shared<engine::WaitForSeconds>(2.0f);
    }
  }

  // Close.
  _state = State::Close;
  if (engine::Transform* root = _rewardRoot.get()) {
    TweenUtils::Kill(_rootScale.value);
    _rootScale.value = engine::Tweens::Scale(root, 0, 0.35f);
    _rootScale.value.SetEase(engine::Ease::InBack).SetUpdate(true);
  }
  for (auto* shine : {_shine1.get(), _shine2.get()})
    if (shine) engine::Tweens::Fade(shine, 0, 0.25f).SetUpdate(true);
  // The background starts to fade 0.2 s into the 0.35 s shrink. With the 0.25 s wait below, a
  // running clock hides the window after 0.45 s, when the shrink is done.
  co_yield CoRealWait(0.2f);
  for (auto& b : _backgrounds)
    if (engine::SpriteRenderer* s = b.get()) engine::Tweens::Fade(s, 0, 0.25f).SetUpdate(true);
  co_yield CoRealWait(0.25f);
  Show(_window, false);
  // Runs for a claim, a decline and the timed show alike, after the window is hidden.
  if (_onComplete.value) _onComplete.value();
}

