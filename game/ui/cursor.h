#pragma once
// A touch cursor overlay: a hand drawn at the pointer, swapped for a pressing hand while the
// screen is touched, with an expanding ring at each press, so that touches show on screen (for
// recordings and tutorials). Its look comes from the settings asset "CursorSetting". It works on
// any object of any scene and reads only the pointer and the keyboard.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Cinema {

// The cursor's settings (a data asset).
struct SettingData {
  std::shared_ptr<engine::Sprite> normalHand;
  std::shared_ptr<engine::Sprite> tapedHand;
  // 0 always visible; 1 while the primary pointer is held; 2 fades in on press and out on
  // release; 3 while the key C is held; 4 fades in when C goes down and out when it goes up.
  int DisplayType = 0;
  float smooth = 1;  // fraction of the remaining distance moved per frame (clamped to 0..1)
  float scale = 1;
  float angle = 0;  // degrees about the screen normal
  bool flip = false;
  bool centerAdjustment = false;  // show the red centre marker
  engine::Vector2 center{0.5f, 0.5f};  // the hot spot (pivot of the hand image)
  float fadeInSpeed = 10, fadeOutSpeed = 10;  // alpha per second
  float delayInSpeed = 0, delayOutSpeed = 0;  // seconds before the pressing / normal image shows
  bool backToCenter = false;  // go to the screen centre while the pointer is off-screen
  std::shared_ptr<engine::Sprite> tapedEffect;
  engine::Color tapedEffectColor = engine::Color::white();
  float effectSpeed = 1;
};

// Reads "CursorSetting" (and any other settings asset) from "<assets>/Cursor/<name>.json"; the
// sprites it names are loaded by path.
void InstallCursorSettingLoader(engine::Engine& engine);

class Cursor : public engine::ComponentBase<Cursor> {
 public:
  Cursor() = default;
  Cursor(const Cursor& o) : ComponentBase(o) {}

  static constexpr const char* kSettingPath = "CursorSetting";

  bool initialized() const { return _initialized; }
  engine::GameObject* hand() const { return _cursorGameObject.get(); }
  engine::GameObject* centerMarker() const { return _centerGameObject.get(); }
  engine::GameObject* tappedEffect() const { return _tappedEffectGameObject.get(); }
  engine::Image* cursorImage() const { return _cursorImage.get(); }
  const std::shared_ptr<SettingData>& settingData() const { return _settingData; }
  // The settings in use; tests and tools may change them.
  SettingData* mutableSettingData() { return _settingData.get(); }
  float alpha() const { return _alpha; }

  void OnEnable() override;
  void Update() override;

 private:
  void Init();
  engine::Routine ChangeCursorImage(bool ontaped);
  engine::Routine CoPlayTapEffect();
  engine::Routine FadeIn();
  engine::Routine FadeOut();

  engine::Ref<engine::GameObject> _cursorGameObject;
  engine::Ref<engine::GameObject> _centerGameObject;
  engine::Ref<engine::GameObject> _tappedEffectGameObject;
  engine::Ref<engine::Image> _cursorImage;
  std::shared_ptr<SettingData> _settingData;
  engine::Ref<engine::RectTransform> _rectTransform;
  bool _initialized = false;
  float _alpha = 0;
  bool _changing = false;
};

}  // namespace Cinema
