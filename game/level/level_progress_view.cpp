/*
 * Turns a clear count into label text and step marks.
 */
#include "game/level/level_progress_view.h"

#include <fmt/format.h>

LevelProgressView ComputeLevelProgress(int c, bool slim) {
  LevelProgressView v;
  v.levelText = fmt::format("Level. {:02d}", c + 1);
  // With c = 7 the base is 5, so the row reads 06 to 10.
  const int base = (c / 5) * 5;
  for (int i = 0; i < 5; ++i) {
    LevelProgressStep& s = v.steps[static_cast<size_t>(i)];
    s.text = fmt::format("{:02d}", base + i + 1);
    s.current = slim ? c == base + i : c >= base + i;
    s.next = s.complete = base + i < c;
  }
  return v;
}
