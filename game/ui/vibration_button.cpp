#include "game/ui/vibration_button.h"

#include "game/data/data.h"

void VibrationButton::OnClick(Data& data) {
  data.user.vibration = !data.user.vibration;
  data.user.Save();
}
