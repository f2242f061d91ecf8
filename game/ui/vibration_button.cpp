/*
 * Keeps the two icons opposite to each other: start-up and click both go through ShowSetting with
 * the stored flag, and an unlinked icon is skipped.
 */
#include "game/ui/vibration_button.h"

#include "game/data/data.h"

void VibrationButton::Initialize(Data& data) {
  gameObject()->SetActive(true);
  ShowSetting(data.user.vibration);
}

void VibrationButton::OnClick(Data& data) {
  data.user.vibration = !data.user.vibration;
  ShowSetting(data.user.vibration);
  data.user.Save();
}

void VibrationButton::ShowSetting(bool on) {
  if (engine::GameObject* o = _on.get()) o->SetActive(on);
  if (engine::GameObject* o = _off.get()) o->SetActive(!on);
}
