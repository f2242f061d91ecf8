/*
 * Moves the button's rectangle down on press and back up with a bounce on release or pointer exit,
 * through one tween at a time.
 */
#include "game/effects/button_press_animation.h"

#include "engine/tween/tweens.h"

namespace Tessel::UI {

void ButtonPressAnimation::Awake() {
  if (auto* root = _root.get()) {
    engine::Vector2 a = root->anchoredPosition();
    _baseAnchorPosition = {a.x, a.y, 0};
  }
}

// A button disabled in the middle of a press starts at its resting place when it is shown again.
void ButtonPressAnimation::OnEnable() {
  if (auto* root = _root.get()) root->set_anchoredPosition({_baseAnchorPosition.x, _baseAnchorPosition.y});
}

void ButtonPressAnimation::TweenTo(float y, float duration, engine::Ease ease) {
  // Two live tweens would both write the same height.
  if (_tweener.value.IsPlaying()) _tweener.value.Kill();
  auto* root = _root.get();
  if (!root) return;
  engine::Ref<ButtonPressAnimation> self(this);
  // Screens keep moving while the game clock is slowed or stopped: unscaled time.
  _tweener.value = engine::Tweens::AnchorPosY(root, y, duration);
  // The callback holds a reference instead of a bare pointer, since the component may be gone when
  // the tween completes.
  _tweener.value.SetEase(ease).SetUpdate(true).OnComplete([self] {
    if (auto* s = self.get()) s->_tweener.value = engine::Tween{};
  });
}

void ButtonPressAnimation::OnPointerDown(engine::PointerEventData&) { TweenTo(_pressY, 0.05f, engine::Ease::Default); }

void ButtonPressAnimation::Release() { TweenTo(0, 0.25f, engine::Ease::OutBounce); }

void ButtonPressAnimation::OnPointerUp(engine::PointerEventData&) { Release(); }

void ButtonPressAnimation::OnPointerExit(engine::PointerEventData&) { Release(); }

}  // namespace Tessel::UI
