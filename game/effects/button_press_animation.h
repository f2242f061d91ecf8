#pragma once
// Makes a button sink while it is pressed and bounce back when it is released or the pointer
// leaves it. Place it on the button and give it the rectangle that moves.
#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"

namespace Tessel::UI {

class ButtonPressAnimation : public engine::ComponentBase<ButtonPressAnimation>,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerExitHandler {
 public:
  ButtonPressAnimation() = default;
  ButtonPressAnimation(const ButtonPressAnimation&) = default;

  // The rectangle that moves (the button's face).
  void Setup(engine::RectTransform* root) { _root = root; }

  const engine::Tween& tweener() const { return _tweener.value; }
  engine::Vector3 baseAnchorPosition() const { return _baseAnchorPosition; }

  void Awake() override;
  void OnEnable() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;

 private:
  // Authored.
  engine::Ref<engine::RectTransform> _root;
  float _pressY = -15;  // anchored height while pressed

  // Kills the running tween and starts one to anchored height `y`.
  void TweenTo(float y, float duration, engine::Ease ease);
  void Release();

  engine::FreshOnCopy<engine::Tween> _tweener;
  engine::Vector3 _baseAnchorPosition{};
};

}  // namespace Tessel::UI
