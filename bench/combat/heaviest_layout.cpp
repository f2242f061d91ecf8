#include "bench/combat/heaviest_layout.h"

#include <algorithm>
#include <tuple>

#include "app/level_attempt.h"
#include "game/level/level_file.h"

namespace bench {

HeaviestLayout FindHeaviestLayout(const std::filesystem::path& levelsRoot, bool withCrates) {
  HeaviestLayout best;
  bool found = false;
  const std::vector<LevelSetSpec> sets = ReadAllLevelSets(levelsRoot);
  for (const LevelSetSpec& set : sets)
    for (size_t i = 0; i < set.levels.size(); ++i) {
      const LevelSpec& level = set.levels[i];
      HeaviestLayout h;
      h.levelSet = set.名前;
      h.levelIndex = static_cast<int>(i);
      h.file = level.file;
      h.name = level.name;
      h.fighters = static_cast<int>(level.players.size());
      h.blocks = static_cast<int>(level.blocks.size());
      h.crates = static_cast<int>(
          std::count_if(level.blocks.begin(), level.blocks.end(), [](const BlockSpec& b) { return b.kind == BlockKind::Tnt; }));
      // Strictly heavier only: a layout met again in a later set keeps its first set. Asked for
      // crates, a layout with crates beats every layout without.
      const bool hasCrates = withCrates && h.crates > 0, bestHasCrates = withCrates && best.crates > 0;
      if (!found || std::tie(hasCrates, h.fighters, h.blocks, h.crates) >
                        std::tie(bestHasCrates, best.fighters, best.blocks, best.crates)) {
        app::GunsOnReaching(set, h.levelIndex, h.guns, h.gun);
        best = h;
        found = true;
      }
    }
  return best;
}

}  // namespace bench
