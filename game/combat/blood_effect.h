#pragma once
// Blood colours of the characters, and the blood burst shown where a bullet hits one.
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

enum class EffectType : int { Blue = 0, Red = 1, Purple = 2 };

// On the blood template: one child effect per EffectType, in the enumeration's order.
class BloodEffect : public engine::ComponentBase<BloodEffect> {
 private:
  std::vector<engine::Ref<engine::GameObject>> _effects;

 public:
  // The effects, one per EffectType in the enumeration's order.
  void Setup(std::vector<engine::Ref<engine::GameObject>> effects) { _effects = std::move(effects); }
  const std::vector<engine::Ref<engine::GameObject>>& effects() const { return _effects; }

  // Shows exactly the effect of `type`.
  void Set(EffectType type) {
    for (size_t i = 0; i < _effects.size(); ++i)
      if (engine::GameObject* go = _effects[i].get()) go->SetActive(static_cast<int>(i) == static_cast<int>(type));
  }
};

// Destroys its object a while after it became active (hit effects and blood bursts).
class TimedDestroy : public engine::ComponentBase<TimedDestroy> {
 public:
  float lifetime = 1.5f;
  void OnEnable() override { _age = 0; }
  void Update() override;

 private:
  float _age = 0;
};
