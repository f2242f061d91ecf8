#pragma once
// The reward window the game uses: a turning gun or skinned body over a dimmed screen, with its
// title and name, a short description for guns that fire differently, and, when the reward is tied
// to a rewarded advertisement, a reward button (watch it and keep the item) and a skip button.
#include <functional>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/color.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/input/bd_button.h"
#include "game/ui/reward_data.h"
#include "game/ui/reward_services.h"

class Reward2 : public engine::ComponentBase<Reward2> {
 public:
  Reward2() = default;
  Reward2(const Reward2& o);

  static constexpr const char* kShotGunDescription = "Fires many bullets\nat once!";
  static constexpr const char* kMachineGunDescription = "Long press for\ncontinuous firing!";

  // What the window drives: the dimmer, the shine behind the item and the item's parent, the
  // title and name images, the description, and the reward and skip buttons.
  struct Links {
    engine::Ref<engine::SpriteRenderer> blackImage;
    engine::Ref<engine::GameObject> itemBgRoot;
    engine::Ref<engine::Transform> itemRoot;
    engine::Ref<engine::Image> titleImage;
    engine::Ref<engine::Image> nameImage;
    engine::Ref<engine::Text> description;
    engine::Ref<BdButton> rewardButton;
    engine::Ref<BdButton> skipButton;
  };

  void Setup(const Links& links);
  // The game services the next presentation uses (advertisement, sounds, data).
  void SetServices(RewardServices resolved) { services = std::move(resolved); }

  engine::Transform* itemRoot() const { return _itemRoot.get(); }
  engine::Image* titleImage() const { return _titleImage.get(); }
  engine::Image* nameImage() const { return _nameImage.get(); }
  engine::Text* description() const { return _description.get(); }
  BdButton* rewardButton() const { return _rewardButton.get(); }
  BdButton* skipButton() const { return _skipButton.get(); }

 private:
  // Animated values, applied every frame.
  engine::Color _blackImageColor{0, 0, 0, 0};
  bool _itemBgEnabled = true;
  float _rewardButtonScale = 1;
  float _skipButtonScale = 1;

  engine::Ref<engine::SpriteRenderer> _blackImage;
  engine::Ref<engine::GameObject> _itemBgRoot;
  engine::Ref<engine::Image> _titleImage;
  engine::Ref<engine::Image> _nameImage;
  engine::Ref<BdButton> _rewardButton;
  engine::Ref<BdButton> _skipButton;
  engine::Ref<engine::Transform> _itemRoot;
  engine::Ref<engine::Text> _description;
  RewardServices services;

 public:
  // Presents `item` (which it takes over) and reports whether the reward was claimed.
  engine::Routine CoPlay(RewardData rewardData, engine::GameObject* item, bool ad, engine::Vector3 offsetPosition,
                         engine::Vector3 rotation, float scale, std::function<void(bool)> onComplete);

  void Update() override;
  void OnDisable() override;

 private:
  // The window's own animation: the dimmer fades in, the reward button pops and then breathes,
  // the skip button appears a moment later. Runs on unscaled time.
  void PlayAnimation(bool ad);
  engine::FreshOnCopy<engine::Sequence> _animator;
  engine::FreshOnCopy<engine::Tween> _pulse;
};
