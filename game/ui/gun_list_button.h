#pragma once
// One button of the weapon list: a gun's icon on a plate that shows whether it is the chosen gun.
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "game/data/gun_type.h"
#include "game/input/bd_button.h"

class GunListButton : public engine::ComponentBase<GunListButton, BdButton> {
 public:
  // The plates shown while chosen and while not, and the image that shows the gun.
  struct Links {
    engine::Ref<engine::GameObject> select;
    engine::Ref<engine::GameObject> notSelect;
    engine::Ref<engine::Image> icon;
  };

  void Setup(const Links& links) {
    _select = links.select;
    _notSelect = links.notSelect;
    _icon = links.icon;
  }
  engine::Image* icon() const { return _icon.get(); }
  GunType gunType() const { return _gunType; }
  void Initialize(GunType gun, std::shared_ptr<engine::Sprite> icon) {
    _gunType = gun;
    if (engine::Image* i = _icon.get()) i->set_sprite(std::move(icon));
  }
  void SetSelected(bool selected) {
    _selected = selected;
    if (engine::GameObject* s = _select.get()) s->SetActive(selected);
    if (engine::GameObject* s = _notSelect.get()) s->SetActive(!selected);
  }
  bool selected() const { return _selected; }

 private:
  engine::Ref<engine::GameObject> _select;
  engine::Ref<engine::GameObject> _notSelect;
  engine::Ref<engine::Image> _icon;
  GunType _gunType = GunType::HandGun;
  bool _selected = false;
};
