/*
 * Draws a hand image that follows the pointer and reacts to touches, using settings read from
 * JSON. The loader has to be installed before a Cursor is enabled, because OnEnable loads the
 * settings and builds or finds the child objects; without settings the component stays idle.
 * Update then places the hand each frame and starts routines for whatever takes longer: swapping
 * the image, fading and the expanding ring. Those routines share _alpha and _changing, and look
 * their targets up again through references after waiting.
 */
#include "game/ui/cursor.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/routine_runner.h"
#include "engine/core/scene.h"
#include "engine/core/waits.h"
#include "engine/platform/input_state.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "game/effects/image_ext.h"

namespace Cinema {

void InstallCursorSettingLoader(engine::Engine& engine) {
  engine::Resources& res = engine.resources();
  // The loader keeps this pointer, so it must not be called after the engine is gone.
  engine::Engine* eng = &engine;
  res.SetLoader<SettingData>([eng](const std::string& path) -> std::shared_ptr<SettingData> {
    std::ifstream in(eng->resources().assetsDir / "Cursor" / (path + ".json"));
    if (!in) return nullptr;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so ends in the error below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) {
      engine::Log::Error("[Cursor] unreadable settings {}", path);
      return nullptr;
    }
    auto s = std::make_shared<SettingData>();
    auto sprite = [&](const char* key) -> std::shared_ptr<engine::Sprite> {
      if (!j.contains(key) || !j[key].is_string()) return nullptr;
      return eng->resources().Load<engine::Sprite>(j[key].get<std::string>());
    };
    s->normalHand = sprite("normalHand");
    s->tapedHand = sprite("tapedHand");
    s->tapedEffect = sprite("tapedEffect");
    // The struct's own default is passed as the fallback, so a key left out of the file keeps it.
    s->DisplayType = j.value("DisplayType", s->DisplayType);
    s->smooth = j.value("smooth", s->smooth);
    s->scale = j.value("scale", s->scale);
    s->angle = j.value("angle", s->angle);
    s->flip = j.value("flip", s->flip);
    s->centerAdjustment = j.value("centerAdjustment", s->centerAdjustment);
    if (j.contains("center") && j["center"].is_array() && j["center"].size() == 2)
      s->center = {j["center"][0].get<float>(), j["center"][1].get<float>()};
    s->fadeInSpeed = j.value("fadeInSpeed", s->fadeInSpeed);
    s->fadeOutSpeed = j.value("fadeOutSpeed", s->fadeOutSpeed);
    s->delayInSpeed = j.value("delayInSpeed", s->delayInSpeed);
    s->delayOutSpeed = j.value("delayOutSpeed", s->delayOutSpeed);
    s->backToCenter = j.value("backToCenter", s->backToCenter);
    if (j.contains("tapedEffectColor") && j["tapedEffectColor"].is_array() && j["tapedEffectColor"].size() == 4) {
      const auto& c = j["tapedEffectColor"];
      s->tapedEffectColor = engine::Color(c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>());
    }
    s->effectSpeed = j.value("effectSpeed", s->effectSpeed);
    return s;
  });
}

void Cursor::OnEnable() { Init(); }

void Cursor::Init() {
  _settingData = engine().resources().Load<SettingData>(kSettingPath);
  if (!_settingData) return;
  engine::Scene& scene = *gameObject()->scene();
  engine::Transform* self = transform();
  // A Canvas here means the children were built earlier, for example before the object was
  // disabled and enabled again. They are found by position, child 0 as the hand and child 1 as the
  // centre marker, so the creation order further down must match.
  if (gameObject()->GetComponent<engine::Canvas>()) {
    if (self->children().size() >= 2) {
      _cursorGameObject = self->children()[0]->gameObject();
      _centerGameObject = self->children()[1]->gameObject();
      _cursorImage = _cursorGameObject->GetComponent<engine::Image>();
      _rectTransform = _cursorGameObject->GetComponent<engine::RectTransform>();
      _initialized = true;
    }
    return;
  }
  auto* canvas = gameObject()->AddComponent<engine::Canvas>();
  canvas->set_sortingOrder(1000);
  gameObject()->AddComponent<engine::CanvasScaler>();

  engine::GameObject* hand = scene.CreateGameObject("Cusor", self);
  _rectTransform = hand->AddComponent<engine::RectTransform>();
  _cursorGameObject = hand;
  engine::GameObject* centre = scene.CreateGameObject("CenterImage", self);
  auto* centreImage = centre->AddComponent<engine::Image>();
  centreImage->set_sprite(engine().resources().Load<engine::Sprite>("CenterCircle"));
  centreImage->set_color(engine::Color(1, 0, 0, 1));
  centreImage->set_raycastTarget(false);
  if (centreImage->sprite()) centreImage->SetNativeSize();
  centre->transform()->set_localScale({0.1f, 0.1f, 0.1f});
  centre->GetComponent<engine::RectTransform>()->set_anchoredPosition({0, 0});
  _centerGameObject = centre;
  // Set before the sprite check, so that a cursor without a hand image still gets its centre
  // marker switched by Update.
  _initialized = true;

  if (!_settingData->normalHand) {
    engine::Log::Error("カーソル画像が設定されていないよ！");
    return;
  }
  auto* image = hand->AddComponent<engine::Image>();
  image->set_sprite(_settingData->normalHand);
  image->set_raycastTarget(false);
  image->SetNativeSize();
  _cursorImage = image;
}

void Cursor::Update() {
  if (!_initialized || !_settingData) return;
  const SettingData& s = *_settingData;
  engine::Image* image = _cursorImage.get();
  engine::GameObject* hand = _cursorGameObject.get();
  if (!image || !hand) {
    if (engine::GameObject* c = _centerGameObject.get()) c->SetActive(s.centerAdjustment);
    return;
  }
  engine::Transform* t = hand->transform();
  t->set_localRotation(engine::Quaternion::Euler(0, 0, s.angle));
  // The pivot is the hot spot, so moving the hand to the pointer puts that point of the image on
  // it. Settings are applied anew each frame, which lets changes made while running take effect.
  if (engine::RectTransform* r = _rectTransform.get()) r->set_pivot(s.center);
  t->set_localScale(s.flip ? engine::Vector3(-s.scale, s.scale, s.scale) : engine::Vector3(s.scale, s.scale, s.scale));

  engine::InputState* input = engine().Get<engine::InputState>();
  const engine::Touch* primary = nullptr;
  if (input)
    for (const engine::Touch& touch : input->touches())
      if (touch.fingerId == 0) primary = &touch;
  engine::Vector2 pointer = primary ? primary->position : (input ? input->mousePosition() : engine::Vector2{});
  // Press and release come only from the touch with finger id 0. The mouse position moves the hand
  // when there is no such touch, but mouse buttons play no part.
  const bool down = primary && primary->phase == engine::TouchPhase::Began;
  const bool up = primary && (primary->phase == engine::TouchPhase::Ended || primary->phase == engine::TouchPhase::Canceled);
  const bool held = primary && !up;

  engine::Screen& screen = engine::Screen::Of(engine());
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  bool move = true;
  engine::Vector3 target(pointer.x, pointer.y, 0);
  // Outside the screen the hand either heads for the centre or stays where it was last.
  if (pointer.x < 0 || pointer.y < 0 || pointer.x > w || pointer.y > h) {
    if (s.backToCenter)
      target = engine::Vector3(static_cast<float>(screen.width() / 2), static_cast<float>(screen.height() / 2), 0);
    else
      move = false;
  }
  if (move) {
    // Each frame covers the fraction k of what is left: with k = 0.25 and 100 pixels to go, the
    // hand moves 25, then 18.75. At 1 it jumps straight to the target, and at 0 it stays put.
    const float k = std::clamp(s.smooth, 0.0f, 1.0f);
    engine::Vector3 p = t->position();
    t->set_position(p + (target - p) * k);
  }

  if (down) {
    // The ring depends on both sprites: without a pressing hand, neither the swap nor the ring
    // starts.
    if (s.tapedHand) {
      engine().routines().Start(*this, ChangeCursorImage(true));
      if (s.tapedEffect) engine().routines().Start(*this, CoPlayTapEffect());
    }
  }
  if (up) engine().routines().Start(*this, ChangeCursorImage(false));

  const bool keyC = input && input->GetKey("c");
  const bool keyCDown = input && input->GetKeyDown("c");
  const bool keyCUp = input && input->GetKeyUp("c");
  switch (s.DisplayType) {
    case 0: hand->SetActive(true); break;
    case 1: hand->SetActive(held); break;
    // Modes 2 and 4 share the fading and differ only in their trigger, a touch or the key C. The
    // fades go on from the current _alpha; the values set here last only until the routine's first
    // step.
    case 2:
    case 4: {
      const bool on = s.DisplayType == 2 ? down : keyCDown;
      const bool off = s.DisplayType == 2 ? up : keyCUp;
      if (on) {
        hand->SetActive(true);
        ImageExt::SetAlpha(image, -0.1f);
        engine().routines().Start(*this, FadeIn());
      }
      if (off) {
        ImageExt::SetAlpha(image, 1.1f);
        engine().routines().Start(*this, FadeOut());
      }
      break;
    }
    case 3: hand->SetActive(keyC); break;
    default: break;
  }
  // Brings the image back to full opacity when the mode is changed from a fading one to another
  // while running.
  if (s.DisplayType != 2 && s.DisplayType != 4) ImageExt::SetAlpha(image, 1);
  if (engine::GameObject* c = _centerGameObject.get()) c->SetActive(s.centerAdjustment);
}

engine::Routine Cursor::ChangeCursorImage(bool ontaped) {
  std::shared_ptr<SettingData> s = _settingData;
  if (ontaped) {
    if (s->delayInSpeed != 0) {
      _changing = true;
      co_yield std::make_shared<engine::WaitForSeconds>(s->delayInSpeed);
      _changing = false;
    }
    if (engine::Image* i = _cursorImage.get()) i->set_sprite(s->tapedHand);
  } else {
    // A release during the press delay waits that delay too, so the normal image comes after the
    // pressing one. With delays of 0.2 and 0.1 s and a release at 0.05 s, the pressing hand shows
    // at about 0.2 s and the normal one at about 0.35 s.
    if (_changing) co_yield std::make_shared<engine::WaitForSeconds>(s->delayInSpeed);
    if (s->delayOutSpeed != 0) co_yield std::make_shared<engine::WaitForSeconds>(s->delayOutSpeed);
    if (engine::Image* i = _cursorImage.get()) i->set_sprite(s->normalHand);
  }
}

engine::Routine Cursor::FadeIn() {
  while (true) {
    // At speed 10 and 0.016 s per frame each step adds 0.16, so a fade from 0 ends on the seventh
    // step at 1.12. The end test needs a value above 1, hence the small overshoot.
    _alpha += engine().time().deltaTime() * _settingData->fadeInSpeed;
    if (engine::Image* i = _cursorImage.get()) ImageExt::SetAlpha(i, _alpha);
    if (_alpha > 1) break;
    co_yield std::make_shared<engine::WaitForSeconds>(0.01f);
  }
}

engine::Routine Cursor::FadeOut() {
  while (true) {
    _alpha -= engine().time().deltaTime() * _settingData->fadeOutSpeed;
    if (engine::Image* i = _cursorImage.get()) ImageExt::SetAlpha(i, _alpha);
    if (_alpha < 0) break;
    co_yield std::make_shared<engine::WaitForSeconds>(0.01f);
  }
}

engine::Routine Cursor::CoPlayTapEffect() {
  std::shared_ptr<SettingData> s = _settingData;
  engine::GameObject* hand = _cursorGameObject.get();
  if (!hand) co_return;
  // One ring is made and reused for later presses; it is made again only if it has been destroyed.
  if (!_tappedEffectGameObject) {
    engine::GameObject* ring = gameObject()->scene()->CreateGameObject("TappedEffect", hand->transform());
    ring->AddComponent<engine::Image>()->set_raycastTarget(false);
    _tappedEffectGameObject = ring;
  }
  engine::GameObject* ring = _tappedEffectGameObject.get();
  auto* image = ring->GetComponent<engine::Image>();
  image->set_sprite(s->tapedEffect);
  image->set_color(s->tapedEffectColor);
  image->SetNativeSize();
  ring->transform()->SetParent(hand->transform(), false);
  ring->GetComponent<engine::RectTransform>()->set_anchoredPosition({0, 0});
  ring->transform()->set_localPosition({0, 0, 0});
  ring->transform()->set_localScale({0, 0, 0});
  ring->SetActive(true);
  co_yield nullptr;  // the end of this frame: the ring has been placed where the press happened
  // The ring may be destroyed during a yield, which would leave the plain pointer dangling, so the
  // reference is tested before the pointer is used again.
  if (!_tappedEffectGameObject) co_return;
  // Moving the ring from the hand to this object keeps it at the press while the hand travels on.
  ring->transform()->SetParent(transform(), true);
  // Grows from 0 to 2 by 0.1 * effectSpeed a step, about 20 steps at speed 1. The speed must be
  // positive for the loop to get there.
  while (ring->transform()->localScale().x < 2) {
    ring->transform()->set_localScale(ring->transform()->localScale() + engine::Vector3(0.1f, 0.1f, 0.1f) * s->effectSpeed);
    co_yield std::make_shared<engine::WaitForSeconds>(0.01f);
    if (!_tappedEffectGameObject) co_return;
  }
  ring->SetActive(false);
}

}  // namespace Cinema
