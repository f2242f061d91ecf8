#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (Canvas* c = p->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  UiSystem& ui = UiSystem::Of(engine());
  enableSerial_ = ui.NextSerial();
  ui.Register(this);
}

void Canvas::OnDisable() {
  graphics_.clear();
  if (UiSystem* ui = engine().Get<UiSystem>()) ui->Unregister(this);
}

void Canvas::Layout(int screenWidth, int screenHeight) {
  graphics_.clear();
  if (!isRootCanvas() || !gameObject()->activeInHierarchy()) return;
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    scaleFactor_ = scaler->ComputeScaleFactor(screenWidth, screenHeight);
  RectTransform* rt = rectTransform();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  const float s = scaleFactor_;
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);

  if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->set_pivot({0.5f, 0.5f});
  Vector2 size{w / s, h / s};
  if (rt->sizeDelta() != size) rt->set_sizeDelta(size);
  Transform* t = transform();
  Vector3 scale{s, s, s};
  if (t->localScale() != scale) t->set_localScale(scale);
  if (t->localRotation() != Quaternion::identity()) t->set_localRotation(Quaternion::identity());
  Vector3 centre{w * 0.5f, h * 0.5f, 0};
  if ((t->position() - centre).sqrMagnitude() > 1e-8f) t->set_position(centre);
  rt->ApplyLayout();

  Collect(*gameObject(), true);
}

void Canvas::Collect(GameObject& object, bool isRoot) {
  if (!object.activeSelf()) return;
  if (!isRoot)
    if (auto* rt = object.GetComponent<RectTransform>()) rt->ApplyLayout();
  for (const auto& c : object.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled() && !g->gameObject()->destroying())
      graphics_.push_back(g);
  for (Transform* child : object.transform()->children()) Collect(*child->gameObject(), false);
}

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
    return 1.0f;
  const float rw = static_cast<float>(screenWidth) / referenceResolution.x;
  const float rh = static_cast<float>(screenHeight) / referenceResolution.y;
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(rw, rh);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(rw, rh);
  float lw = std::log2(rw);
  float lh = std::log2(rh);
  float m = matchWidthOrHeight < 0 ? 0 : (matchWidthOrHeight > 1 ? 1 : matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine
