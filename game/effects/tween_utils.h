#pragma once
// Tween bookkeeping and the emission colour of materials.
#include <string_view>

#include "engine/render/color.h"
#include "engine/tween/tweens.h"

class TweenUtils {
 public:
  static constexpr std::string_view kEmissionColor = "_EmissionColor";

  // Kills the tween if it is playing and clears the caller's handle.
  static void Kill(engine::Tween& tweener) {
    if (tweener.IsPlaying()) tweener.Kill();
    tweener = engine::Tween();
  }
  static void Kill(engine::Sequence& sequence) {
    if (sequence.IsPlaying()) sequence.Kill();
    sequence = engine::Sequence();
  }
  // Kills the sequence if it is playing and stores a new empty one in the caller's handle.
  static engine::Sequence KillAndNew(engine::Sequence& sequence) {
    if (sequence.IsPlaying()) sequence.Kill();
    sequence = engine::Tweens::NewSequence();
    return sequence;
  }

  // Any material offering GetColor(name) / SetColor(name, colour).
  template <class M>
  static engine::Color GetEmmisionColor(const M* material) {
    return material->GetColor(kEmissionColor);
  }
  template <class M>
  static void SetEmmisionColor(M* material, engine::Color color) {
    material->SetColor(kEmissionColor, color);
  }
  // From the current emission colour to `color` over `duration`, written to the material every update.
  template <class M>
  static engine::Tween DOEmmison(M* material, engine::Color color, float duration) {
    const engine::Object* owner = nullptr;
    if constexpr (std::is_base_of_v<engine::Object, M>) owner = material;
    return engine::Tweens::To(
        [material] {
          engine::Color c = GetEmmisionColor(material);
          return engine::Vector4{c.r, c.g, c.b, c.a};
        },
        [material](engine::Vector4 v) { SetEmmisionColor(material, engine::Color(v.x, v.y, v.z, v.w)); },
        engine::Vector4{color.r, color.g, color.b, color.a}, duration, owner);
  }
};
