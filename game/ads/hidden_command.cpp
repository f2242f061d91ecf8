/*
 * Slides the digits of recent presses through a window as long as the password and runs onMatch
 * when the two agree.
 */
#include "game/ads/hidden_command.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/screen.h"

namespace Tessel {

void HiddenCommand::SetPassword(std::string code) {
  password_ = std::move(code);
  // Spaces match no digit, so a partly entered code cannot match.
  word_.assign(password_.size(), ' ');
}

void HiddenCommand::Query(const PointerData& pointer, float screenWidth, float screenHeight) {
  // Also guards the divisions below and back() on an empty word.
  if (!down && pointer.pressed && screenWidth > 0 && screenHeight > 0 && !word_.empty()) {
    const int column = static_cast<int>(std::floor(3.0f * pointer.position.x / screenWidth));
    const int row = static_cast<int>(std::floor(3.0f * pointer.position.y / screenHeight));
    if (column >= 0 && column <= 2 && row >= 0 && row <= 2) {
      // Shift left in place: no allocation per press.
      for (size_t i = 1; i < word_.size(); ++i) word_[i - 1] = word_[i];
      // At (900, 1000) on 1080 by 1920, column is 2 and row is 1, giving '6'. A press at x = 1080
      // gives column 3 and is ignored.
      word_.back() = static_cast<char>('1' + column + 3 * row);
      if (word_ == password_ && onMatch) onMatch();
    }
  }
  down = pointer.pressed;
}

void HiddenCommand::OnPress(const engine::PointerEventData& pointer) {
  const engine::Screen& screen = engine::Screen::Of(engine());
  down = false;  // the event system reports each press once
  Query({pointer.position, true}, static_cast<float>(screen.width()), static_cast<float>(screen.height()));
}

}  // namespace Tessel
