#pragma once
// Small helpers shared by the game's screens and effects.
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/effects/tween_utils.h"

namespace Tessel::HyperCasual {

class Util {
 public:
  // Keeps the colour of a sprite renderer or UI graphic and sets its alpha.
  template <class G>
  static void SetAlpha(G* graphic, float a) {
    auto c = graphic->color();
    c.a = a;
    graphic->set_color(c);
  }

  // Sets the layer of the object and of all its descendants.
  static void ChangeLayerWithChildren(engine::GameObject* object, int layer) {
    object->set_layer(layer);
    for (engine::Transform* child : object->transform()->children()) ChangeLayerWithChildren(child->gameObject(), layer);
  }

  static void Kill(engine::Tween& tweener) { TweenUtils::Kill(tweener); }
  static void Kill(engine::Sequence& sequence) { TweenUtils::Kill(sequence); }
  static engine::Sequence KillAndNew(engine::Sequence& sequence) { return TweenUtils::KillAndNew(sequence); }
  template <class M>
  static engine::Color GetEmmisionColor(const M* material) { return TweenUtils::GetEmmisionColor(material); }
  template <class M>
  static void SetEmmisionColor(M* material, engine::Color color) { TweenUtils::SetEmmisionColor(material, color); }
  template <class M>
  static engine::Tween DOEmmison(M* material, engine::Color color, float duration) {
    return TweenUtils::DOEmmison(material, color, duration);
  }
};

}  // namespace Tessel::HyperCasual
