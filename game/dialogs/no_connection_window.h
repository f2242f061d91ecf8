#pragma once
// The library's no-connection window: a dimmed screen, a frame that eases open and shut, a pulsing
// red icon and a message in the system language (Chinese, Japanese, otherwise English).
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Tessel {

class NoConnectionWindow final : public engine::ComponentBase<NoConnectionWindow> {
 public:
  static constexpr const char* kTextChinese = "读取数据失败\n请检查您的网络连接状态";
  static constexpr const char* kTextJapanese = "データを読み込めません\n接続を確認してください";
  static constexpr const char* kTextOther = "Can't load data\nCheck your connection";
  static constexpr float kHiddenBelow = 1.0f / 512.0f;

  void Show();
  void Hide() { animGoal = 0; }
  bool visible() const { return frameTransform && frameTransform->gameObject()->activeSelf(); }

  float current() const { return animCurrent; }
  float goal() const { return animGoal; }

  void Awake() override;
  void Update() override;

  engine::Ref<engine::Image> blackScreen;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Transform> frameTransform;
  engine::Ref<engine::Text> text;

  // Builds a window with its screen (canvas, dimmed screen, frame, icon, text) in `scene`, under
  // `parent` when given.
  static NoConnectionWindow* Create(engine::Scene& scene, engine::GameObject* parent);

 private:
  void Apply();
  float animGoal = 0;
  float animCurrent = 0;
};

}  // namespace Tessel
