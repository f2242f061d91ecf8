#pragma once
// The consent dialog shown at a first start where consent is required.
// (Start-up stand-in: the dialog object and its accept action; its screen comes with the dialogs work.)
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

class GdprDialog : public engine::ComponentBase<GdprDialog> {
 public:
  // Places a dialog under `parent` and ends once the player accepts; the dialog is then removed.
  static engine::Routine CoShow(engine::GameObject* parent);
  void Accept() { accepted_ = true; }
  bool accepted() const { return accepted_; }

 private:
  bool accepted_ = false;
};
