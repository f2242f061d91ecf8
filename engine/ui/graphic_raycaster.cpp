/*
 * Finds the graphics under a pointer by walking the list held by the root canvas, and offers a
 * second raycaster that only passes presses to a callback. Hits are appended in list order,
 * leaving earlier entries in the results alone.
 */
#include "engine/ui/graphic_raycaster.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void GraphicRaycaster::Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) {
  Canvas* own = GetComponent<Canvas>();
  if (!own || !own->isActiveAndEnabled()) return;
  Canvas* root = own;
  while (!root->isRootCanvas()) {
    // The search goes on from the parent object, since one begun on the canvas's own object would
    // find that canvas again.
    Transform* p = root->transform()->parent();
    Canvas* up = p ? p->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    if (!up) break;
    root = up;
  }
  const auto& graphics = root->graphics();
  for (size_t i = 0; i < graphics.size(); ++i) {
    Graphic* g = graphics[i];
    if (!g->raycastTarget() || !g->isActiveAndEnabled()) continue;
    // A raycaster on a nested canvas answers only for graphics below its own object, though the
    // list covers the whole root.
    if (root != own && !g->transform()->IsChildOf(own->transform())) continue;
    if (!g->HitTest(pointer.position)) continue;
    RaycastResult r;
    r.gameObject = g->gameObject();
    r.module = this;
    r.distance = 0;
    r.sortingOrder = root->sortingOrder();
    r.depth = static_cast<int>(i);
    r.screenPosition = pointer.position;
    r.worldPosition = {pointer.position.x, pointer.position.y, 0};
    results.push_back(r);
  }
}

void PressWatchRaycaster::Raycast(const PointerEventData& pointer, std::vector<RaycastResult>&) {
  if (pointer.pressedThisFrame) OnPress(pointer);
}

void PressWatchRaycaster::OnPress(const PointerEventData& pointer) {
  if (onPress) onPress(pointer);
}

}  // namespace engine
