#pragma once
// Pointer events: the frame's touches turned into press, release, click, drag and enter/exit calls
// on the object in front.
//
// Every frame (at the start of the frame, after the input state is read) the EventSystem asks every
// enabled raycaster what lies under each touch, sorts the hits front to back and sends the events
// to the front-most object that handles them (walking up to its parents when the object itself has
// no handler):
//
//   press    a touch began:   OnPointerDown to the front object; it becomes the pressed object
//   release  a touch ended:   OnPointerUp to the pressed object; OnPointerClick to it as well when
//                             the touch ends over it and no drag has begun
//   drag     the touch moved more than `pixelDragThreshold` from where it began: OnBeginDrag, then
//            OnDrag on every move, OnEndDrag at the release, to the object that handles drags under
//            the press. A drag cancels the click.
//   enter / exit  the front object under a held touch changed; a release exits.
//
// Hits are ordered by sortingOrder (higher in front), then depth (higher in front), then distance
// (nearer in front), then the order they were reported. Handlers are interfaces a component
// implements; only active and enabled components receive events.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {

class Camera;
class Engine;
class GameObject;
class BaseRaycaster;
class InputState;

struct RaycastResult {
  Ref<GameObject> gameObject;
  Ref<BaseRaycaster> module;  // who reported the hit
  float distance = 0;
  int sortingOrder = 0;
  int depth = 0;  // drawing order within the raycaster's layer, higher = in front
  int index = 0;  // order of reporting (set by the event system)
  Vector2 screenPosition{};
  Vector3 worldPosition{};
  bool isValid() const { return static_cast<bool>(gameObject); }
};

class PointerEventData {
 public:
  int pointerId = 0;
  Vector2 position{};       // screen pixels, origin bottom-left
  Vector2 delta{};          // movement since the previous frame
  Vector2 pressPosition{};  // where the current press began
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;

  RaycastResult pointerCurrentRaycast;  // front hit under the pointer this frame
  RaycastResult pointerPressRaycast;    // front hit when the press began

  Ref<GameObject> pointerEnter;     // object the pointer is over (for enter / exit)
  Ref<GameObject> pointerPress;     // object that took the press (receives the release)
  Ref<GameObject> rawPointerPress;  // front object at the press, handler or not
  Ref<GameObject> pointerDrag;      // object that receives the drag

  bool eligibleForClick = false;
  bool dragging = false;
  int clickCount = 0;
  float clickTime = 0;  // unscaled time of the last click

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
};

// Handler interfaces. A component implements the ones it wants.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Something that can say what lies under a pointer. Enabled raycasters register themselves with
// the engine's event system (subclasses that override OnEnable / OnDisable call these versions).
class BaseRaycaster : public Component {
 public:
  BaseRaycaster() = default;
  BaseRaycaster(const BaseRaycaster& o) : Component(o) {}

  // Appends the hits under `pointer.position`; the event system sets `index` and sorts.
  virtual void Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) = 0;
  // The camera the hits are seen through, if any.
  virtual Camera* eventCamera() const { return nullptr; }

  void OnEnable() override;
  void OnDisable() override;
};

class EventSystem {
 public:
  explicit EventSystem(Engine& engine);

  // The engine's event system; installs the UI (and with it the event system) when absent.
  static EventSystem& Of(Engine& engine);

  // Movement in pixels from the press position that starts a drag.
  int pixelDragThreshold = 10;
  // False: no events are sent (raycasts still answer queries).
  bool sendEvents = true;

  void AddRaycaster(BaseRaycaster* raycaster);
  void RemoveRaycaster(BaseRaycaster* raycaster);
  const std::vector<BaseRaycaster*>& raycasters() const { return raycasters_; }

  // Every hit under `pointer.position`, front first.
  void RaycastAll(const PointerEventData& pointer, std::vector<RaycastResult>& results);
  // The pointer's state (nullptr when the pointer is not known).
  const PointerEventData* GetPointer(int pointerId) const;
  // True when the front object under the given pointer (as of this frame) is a screen element.
  bool IsPointerOverGameObject(int pointerId = 0) const;

  // One frame of event processing from the input state. Runs in the Events phase.
  void Process();

  // Sends a single event to every handler of type H on the first object, from `target` upwards,
  // that has one. Returns that object, or nullptr.
  template <class H, class F>
  static GameObject* ExecuteHierarchy(GameObject* target, F&& call);
  // The first object, from `target` upwards, with an active handler of type H.
  template <class H>
  static GameObject* GetEventHandler(GameObject* target);
  // Sends to the handlers of type H on this object only. Returns whether one was called.
  template <class H, class F>
  static bool Execute(GameObject* target, F&& call);

 private:
  PointerEventData& PointerFor(int pointerId);
  void ProcessPress(PointerEventData& d);
  void ProcessDrag(PointerEventData& d);
  void HandleEnterExit(PointerEventData& d, GameObject* newEnter);
  void Release(PointerEventData& d, GameObject* currentOver, bool allowClick);

  Engine& engine_;
  std::vector<BaseRaycaster*> raycasters_;
  std::vector<std::unique_ptr<PointerEventData>> pointers_;
  std::vector<bool> seen_;
  std::vector<RaycastResult> results_;
};

}  // namespace engine

#include "engine/ui/event_system_inl.h"
