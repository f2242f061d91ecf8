/*
 * Presents a reward: the caller hands a model and its data to CoPlay, a routine that poses the
 * model, picks the images and text, then waits for time or a button before it reports through
 * onComplete. PlayAnimation moves nothing on screen itself; its tweens write plain fields, which
 * Update copies to the dimmer and buttons. Setup has to come first, because parts whose links are
 * unset are skipped. Services are resolved when CoPlay starts, so SetServices must be called
 * before it.
 */
#include "game/ui/reward2.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/tween/tweens.h"
#include "game/ads/ad_manager.h"
#include "game/data/constant.h"
#include "game/data/data.h"
#include "game/effects/tween_utils.h"
#include "game/effects/util.h"
#include "game/flow/manual_coroutine.h"
#include "game/ui/ui_sprites.h"

Reward2::Reward2(const Reward2&) = default;

void Reward2::Setup(const Links& links) {
  _blackImage = links.blackImage;
  _itemBgRoot = links.itemBgRoot;
  _itemRoot = links.itemRoot;
  _titleImage = links.titleImage;
  _nameImage = links.nameImage;
  _description = links.description;
  _rewardButton = links.rewardButton;
  _skipButton = links.skipButton;
}

namespace {

// A null sprite hides the image rather than leaving the previous reward's picture, and the native
// size is taken only when there is a sprite to measure.
void SetSpriteNative(engine::Image* image, std::shared_ptr<engine::Sprite> sprite) {
  if (!image) return;
  image->set_sprite(std::move(sprite));
  image->gameObject()->SetActive(image->sprite() != nullptr);
  if (image->sprite()) image->SetNativeSize();
}

constexpr float kGunShownScale = 1 / 1.5f;

// A skin reward shows the fighter's looks: every mesh named "Skin" takes the skin's material, as
// on a fighter in play. A gun is built to sit in a fighter's hand; the window shows it from its
// right side, the barrel pointing right, at life size.
void DressItem(engine::Engine& e, engine::GameObject& item, const RewardData& reward) {
  if (reward.rewardType == RewardType::Skin) {
    auto material = e.resources().Load<engine::Material>("PlayerSkin/" + reward.skinName);
    if (!material) return;
    for (engine::MeshRenderer* r : item.GetComponentsInChildren<engine::MeshRenderer>(true))
      if (r->gameObject()->name() == "Skin") r->set_sharedMaterial(material);
  } else if (engine::Transform* model = item.transform()->Find("Model")) {
    // The scale set below goes on the "Model" child, so it multiplies with the one CoPlay puts on
    // the item: 3 there gives 3 x 0.667, or 2, for the model.
    model->set_localRotation(engine::Quaternion::Euler(0, 90, 0));
    // The guns are built half as large again as life, to read on a small fighter; the window,
    // which enlarges its model itself, shows them at life size.
    model->set_localScale({kGunShownScale, kGunShownScale, kGunShownScale});
  }
}

}  // namespace

void Reward2::PlayAnimation(bool ad) {
  // Earlier tweens are killed first, since they would keep writing the same fields that are reset
  // below.
  TweenUtils::Kill(_animator.value);
  TweenUtils::Kill(_pulse.value);
  _blackImageColor = engine::Color(0, 0, 0, 0);
  _rewardButtonScale = 0;
  _skipButtonScale = 0;
  _animator.value = engine::Tweens::NewSequence();
  auto value = [this](float* v) {
    return std::pair<std::function<float()>, std::function<void(float)>>([v] { return *v; }, [v](float x) { *v = x; });
  };
  auto [getA, setA] = value(&_blackImageColor.a);
  _animator.value.Append(engine::Tweens::To(getA, setA, 0.8f, 0.3f, this).SetEase(engine::Ease::OutQuad));
  // Times add up along the sequence: the dimmer ends at 0.3 s, the reward button at 0.65 s, and
  // after a 1 s gap the skip button runs from 1.65 s to 1.95 s. Without an advertisement both
  // scales stay 0.
  if (ad) {
    auto [getR, setR] = value(&_rewardButtonScale);
    auto [getS, setS] = value(&_skipButtonScale);
    _animator.value.Append(engine::Tweens::To(getR, setR, 1, 0.35f, this).SetEase(engine::Ease::OutBack));
    _animator.value.AppendInterval(1.0f);
    _animator.value.Append(engine::Tweens::To(getS, setS, 1, 0.3f, this).SetEase(engine::Ease::OutBack));
    // Breathe the reward button so it invites the tap.
    _animator.value.AppendCallback([this, getR, setR] {
      // An endless loop could not finish inside the sequence, so it has its own handle. The
      // accessors are captured by copy because PlayAnimation has returned by the time this runs.
      _pulse.value = engine::Tweens::To(getR, setR, 1.08f, 0.5f, this);
      _pulse.value.SetEase(engine::Ease::InOutQuad).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true);
    });
  }
  _animator.value.SetUpdate(true);
}

// Parameters come by value because the routine's frame must own them across its suspensions; a
// reference could dangle by the next resume.
engine::Routine Reward2::CoPlay(RewardData rewardData, engine::GameObject* item, bool ad, engine::Vector3 offsetPosition,
                                engine::Vector3 rotation, float scale, std::function<void(bool)> onComplete) {
  RewardServices svc = services.Resolved();
  engine::Scene& scene = *gameObject()->scene();
  if (engine::Transform* root = _itemRoot.get()) {
    // The child list is copied so that destroying cannot disturb the iteration, and an item
    // already under the root is spared.
    for (engine::Transform* child : std::vector<engine::Transform*>(root->children()))
      if (child->gameObject() != item) scene.Destroy(child->gameObject());
    if (item) {
      Tessel::HyperCasual::Util::ChangeLayerWithChildren(item, Constant::Shared().defaultLayer);
      item->transform()->SetParent(root, false);
      item->transform()->set_localPosition(offsetPosition);
      item->transform()->set_localRotation(engine::Quaternion::Euler(rotation));
      item->transform()->set_localScale({scale, scale, scale});
      // Dressing comes before activation, so an inactive item first appears already dressed.
      DressItem(engine(), *item, rewardData);
      item->SetActive(true);
    }
  }
  if (engine::GameObject* bg = _itemBgRoot.get()) bg->SetActive(_itemBgEnabled);
  if (_rewardButton) _rewardButton->gameObject()->SetActive(ad);
  if (_skipButton) _skipButton->gameObject()->SetActive(ad);
  // Hidden first, so that text from an earlier reward cannot remain when this one has no
  // description.
  if (_description) _description->gameObject()->SetActive(false);

  engine::Resources& res = engine().resources();
  if (rewardData.rewardType == RewardType::Skin) {
    SetSpriteNative(_titleImage.get(), res.Load<engine::Sprite>("RewardSprites/NewSkin"));
    SetSpriteNative(_nameImage.get(), res.Load<engine::Sprite>("RewardSprites/" + rewardData.skinName));
  } else {
    SetSpriteNative(_titleImage.get(), res.Load<engine::Sprite>("RewardSprites/NewGun"));
    SetSpriteNative(_nameImage.get(),
                    res.Load<engine::Sprite>(std::string("RewardSprites/") + ScreenSprites::GunName(rewardData.gunType)));
    const char* text = rewardData.gunType == GunType::ShotGun      ? kShotGunDescription
                       : rewardData.gunType == GunType::MachineGun ? kMachineGunDescription
                                                                    : nullptr;
    if (text && _description) {
      _description->set_text(text);
      _description->gameObject()->SetActive(true);
    }
  }
  PlayAnimation(ad);

  bool claimed = false;
  if (!ad) {
    engine::Routine wait = ManualCoroutine::CoWait(4, true);
    while (wait.MoveNext()) co_yield nullptr;
    claimed = true;
  } else {
    // Buttons are polled once per resume. The reward button is checked first, so it wins if both
    // were clicked, and each of its outcomes leaves the loop: there is one attempt per
    // presentation.
    while (true) {
      if (_rewardButton && _rewardButton->justClicked()) {
        // The result outlives this routine should it be dropped before the advertisement ends.
        auto result = std::make_shared<std::pair<bool, bool>>(false, false);  // ended, success
        int error = svc.showRewarded ? svc.showRewarded(nullptr, [result](bool s) { *result = {true, s}; })
                                     : static_cast<int>(AdManager::ErrorType::NotInitiailized);
        if (error != 0) break;
        while (!result->first) co_yield nullptr;
        if (result->second) {
          if (_rewardButton) _rewardButton->gameObject()->SetActive(false);
          if (_skipButton) _skipButton->gameObject()->SetActive(false);
          engine::Routine wait = ManualCoroutine::CoWait(1);
          while (wait.MoveNext()) co_yield nullptr;
          if (svc.data) svc.data->game.ad.prevRewardAd = true;
          claimed = true;
        }
        break;
      }
      if (_skipButton && _skipButton->justClicked()) break;
      co_yield nullptr;
    }
  }
  // Every way out of the wait arrives here, with claimed true only after the timed wait or a
  // successful advertisement.
  if (onComplete) onComplete(claimed);
  svc.PlaySe("reward");
}

// The angle is taken from the clock rather than accumulated: 2 s reads 140 degrees, and a full
// turn takes about 5.1 s. Turning the parent leaves the item's own rotation intact.
void Reward2::Update() {
  // The shown model turns slowly, at the same pace while the game clock is stopped.
  if (engine::Transform* root = _itemRoot.get())
    root->set_localRotation(engine::Quaternion::Euler(0, engine().time().unscaledTime() * 70.0f, 0));
  if (engine::SpriteRenderer* b = _blackImage.get()) b->set_color(_blackImageColor);
  if (BdButton* b = _rewardButton.get()) b->transform()->set_localScale({_rewardButtonScale, _rewardButtonScale, 1});
  if (BdButton* b = _skipButton.get()) b->transform()->set_localScale({_skipButtonScale, _skipButtonScale, 1});
}

// Both tweens write through pointers into this object's fields, so they are stopped along with it.
void Reward2::OnDisable() {
  TweenUtils::Kill(_animator.value);
  TweenUtils::Kill(_pulse.value);
}

