/*
 * Turns each frame's touches into pointer events, keeping one PointerEventData per finger id
 * between frames. Process refreshes the layout, raycasts under each touch and stores the front
 * hit, then calls ProcessPress for a new touch and either Release or HandleEnterExit and
 * ProcessDrag. ProcessPress chooses the press and drag targets that the later steps use, and
 * Release clears them. Raycasters join and leave the shared list as they are enabled and disabled.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/component_cast.h"
#include "engine/core/engine.h"
#include "engine/platform/input_state.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

GameObject* ParentOf(GameObject* o) {
  Transform* p = o->transform()->parent();
  return p ? p->gameObject() : nullptr;
}

// The index makes the order total, so equal hits keep their reporting order even though std::sort
// is not stable. RaycastAll must therefore number the results before sorting.
bool InFront(const RaycastResult& a, const RaycastResult& b) {
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  if (a.depth != b.depth) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.index < b.index;
}

}  // namespace

void BaseRaycaster::OnEnable() { EventSystem::Of(engine()).AddRaycaster(this); }

void BaseRaycaster::OnDisable() {
  // Get is used rather than Of, which would install the UI just to remove a raycaster from it.
  if (auto* es = engine().Get<EventSystem>()) es->RemoveRaycaster(this);
}

EventSystem::EventSystem(Engine& engine) : engine_(engine) { results_.reserve(32); }

EventSystem& EventSystem::Of(Engine& engine) {
  if (auto* es = engine.Get<EventSystem>()) return *es;
  // Install must leave an EventSystem in the engine, since the next Get is dereferenced directly.
  UiSystem::Install(engine);
  return *engine.Get<EventSystem>();
}

void EventSystem::AddRaycaster(BaseRaycaster* raycaster) {
  // A second entry for the same raycaster would report each of its hits twice.
  if (std::find(raycasters_.begin(), raycasters_.end(), raycaster) == raycasters_.end())
    raycasters_.push_back(raycaster);
}

void EventSystem::RemoveRaycaster(BaseRaycaster* raycaster) {
  raycasters_.erase(std::remove(raycasters_.begin(), raycasters_.end(), raycaster), raycasters_.end());
}

void EventSystem::RaycastAll(const PointerEventData& pointer, std::vector<RaycastResult>& results) {
  results.clear();
  for (size_t i = 0; i < raycasters_.size(); ++i) {
    BaseRaycaster* r = raycasters_[i];
    if (r->isActiveAndEnabled()) r->Raycast(pointer, results);
  }
  for (size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
  std::sort(results.begin(), results.end(), InFront);
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
  for (const auto& p : pointers_)
    if (p->pointerId == pointerId) return p.get();
  return nullptr;
}

// Uses the hit stored by Process rather than casting again. A front hit from another kind of
// raycaster gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* d = GetPointer(pointerId);
  return d && d->pointerCurrentRaycast.isValid() &&
         ComponentCast<GraphicRaycaster>(d->pointerCurrentRaycast.module.get()) != nullptr;
}

// pointers_ and seen_ grow together and share indices. Each pointer is allocated separately, so
// returned references survive growth of the vector. Entries are kept after release, which lets
// clickCount carry over to the next tap of the same finger id.
PointerEventData& EventSystem::PointerFor(int pointerId) {
  for (size_t i = 0; i < pointers_.size(); ++i)
    if (pointers_[i]->pointerId == pointerId) {
      seen_[i] = true;
      return *pointers_[i];
    }
  pointers_.push_back(std::make_unique<PointerEventData>());
  pointers_.back()->pointerId = pointerId;
  seen_.push_back(true);
  return *pointers_.back();
}

void EventSystem::Process() {
  // Layout comes first so that raycasts test this frame's rectangles.
  if (UiSystem* ui = engine_.Get<UiSystem>()) ui->UpdateLayout();
  InputState* input = engine_.Get<InputState>();
  seen_.assign(pointers_.size(), false);
  if (input) {
    for (const Touch& t : input->touches()) {
      PointerEventData& d = PointerFor(t.fingerId);
      const bool pressed = t.phase == TouchPhase::Began;
      const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      d.delta = pressed ? Vector2{} : t.position - d.position;
      d.position = t.position;
      d.pressedThisFrame = pressed;
      d.releasedThisFrame = released;
      RaycastAll(d, results_);
      if (results_.empty())
        d.pointerCurrentRaycast = RaycastResult{};
      else
        d.pointerCurrentRaycast = results_.front();
      if (!sendEvents) continue;
      if (pressed) ProcessPress(d);
      if (released) {
        // A canceled touch is released without a click. The release frame skips ProcessDrag, so
        // its last movement cannot start a drag.
        Release(d, d.pointerCurrentRaycast.gameObject.get(), t.phase == TouchPhase::Ended);
      } else {
        HandleEnterExit(d, d.pointerCurrentRaycast.gameObject.get());
        ProcessDrag(d);
      }
    }
  }
  // A pointer that vanished without ending (focus lost, input replaced) ends without a click.
  for (size_t i = 0; i < pointers_.size() && i < seen_.size(); ++i) {
    PointerEventData& d = *pointers_[i];
    if (seen_[i] || (!d.pointerPress && !d.pointerDrag && !d.pointerEnter)) continue;
    d.pressedThisFrame = false;
    d.releasedThisFrame = true;
    // Handlers called during this release see no current hit.
    d.pointerCurrentRaycast = RaycastResult{};
    Release(d, nullptr, false);
  }
}

void EventSystem::ProcessPress(PointerEventData& d) {
  GameObject* current = d.pointerCurrentRaycast.gameObject.get();
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.pressPosition = d.position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  if (d.pointerEnter.get() != current) HandleEnterExit(d, current);
  GameObject* newPressed =
      ExecuteHierarchy<IPointerDownHandler>(current, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  // Without a down handler the click handler's object takes the press, so it can still be clicked.
  if (!newPressed) newPressed = GetEventHandler<IPointerClickHandler>(current);
  d.pointerPress = newPressed;
  d.rawPointerPress = current;
  // Looked up separately from the press, so a button inside a draggable list can take the press
  // while the list takes the drag.
  d.pointerDrag = GetEventHandler<IDragHandler>(current);
}

void EventSystem::Release(PointerEventData& d, GameObject* currentOver, bool allowClick) {
  GameObject* press = d.pointerPress.get();
  if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  // Read again because OnPointerUp receives d and may have changed pointerPress.
  press = d.pointerPress.get();
  GameObject* upHandler = GetEventHandler<IPointerClickHandler>(currentOver);
  // Both ends resolve to a handler's object, so pressing one child of a button and releasing over
  // another still clicks the button.
  if (allowClick && press && press == upHandler && d.eligibleForClick) {
    float now = engine_.time().unscaledTime();
    // The gap is measured from the previous click of this pointer, whatever object it hit. Clicks
    // at 1.0, 1.2 and 1.6 seconds count 1, 2 and 1.
    d.clickCount = (d.clickCount > 0 && now - d.clickTime < 0.3f) ? d.clickCount + 1 : 1;
    d.clickTime = now;
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
    Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.eligibleForClick = false;
  d.pointerPress.reset();
  d.rawPointerPress.reset();
  d.pointerDrag.reset();
  d.dragging = false;
  HandleEnterExit(d, nullptr);
}

void EventSystem::ProcessDrag(PointerEventData& d) {
  GameObject* drag = d.pointerDrag.get();
  if (!drag) return;
  if (!d.dragging) {
    float threshold = static_cast<float>(pixelDragThreshold);
    // Measured from the press position, so slow movement adds up. With a threshold of 10, an
    // offset of (6, 8) gives 100 against 100 and starts the drag.
    if ((d.position - d.pressPosition).sqrMagnitude() < threshold * threshold) return;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
    d.eligibleForClick = false;  // a drag is never a click
    // A different pressed object gets its OnPointerUp now, and clearing the reference keeps
    // Release from sending a second one.
    if (GameObject* press = d.pointerPress.get(); press && press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.pointerPress.reset();
      d.rawPointerPress.reset();
    }
  }
  // OnBeginDrag may have cleared or replaced the target.
  drag = d.pointerDrag.get();
  if (drag && d.IsPointerMoving()) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

// Finds the nearest shared ancestor and leaves it and everything above it alone. Moving from A to
// its sibling B under panel P exits A and enters B, while P gets no event. If either side is null,
// the other side's whole parent chain is notified.
void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newEnter) {
  GameObject* old = d.pointerEnter.get();
  if (old == newEnter) return;
  GameObject* common = nullptr;
  if (old && newEnter)
    for (GameObject* o = newEnter; o && !common; o = ParentOf(o))
      if (old->transform()->IsChildOf(o->transform())) common = o;
  for (GameObject* o = old; o && o != common; o = ParentOf(o))
    Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
  // Set between the loops, so exit handlers still see the old object and enter handlers see the
  // new one.
  d.pointerEnter = newEnter;
  for (GameObject* o = newEnter; o && o != common; o = ParentOf(o))
    Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

}  // namespace engine
