/*
 * Picks the static boxes of the current level that cross the water surface, sorts them by distance
 * from the level's centre and writes the nearest ones into the sea material as circles. Without a
 * sea material nothing happens; without a level the circles are all cleared.
 */
#include "game/effects/sea_foam.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"
#include "game/level/level.h"

namespace {

constexpr const char* kFoamNames[engine::kWaterFoamCircles] = {"_Foam0", "_Foam1", "_Foam2", "_Foam3",
                                                               "_Foam4", "_Foam5", "_Foam6", "_Foam7"};

}  // namespace

void SeaFoam::StartLevel() {
  GameManager* gm = GameManager::instance();
  const Level* level = gm && gm->data() ? gm->data()->game.level.currentLevel.get() : nullptr;
  FoamAround(level ? level->gameObject() : nullptr);
}

void SeaFoam::FoamAround(const engine::GameObject* level) {
  if (!_sea) return;
  struct Circle {
    float x, z, radius, order;
  };
  std::vector<Circle> circles;
  if (level) {
    const engine::Vector3 centre = level->transform()->position();
    std::vector<engine::BoxCollider*> boxes;
    level->GetComponentsInChildren<engine::BoxCollider>(boxes);
    for (const engine::BoxCollider* box : boxes) {
      // A box on a rigidbody can move, while its ring would stay where this call put it.
      if (box->isTrigger() || box->attachedRigidbody()) continue;
      // The surface is y = 0 with 0.2 of slack: a box at y = 1 and 2 high starts at 0 and counts,
      // but at y = 1.5 it starts at 0.5 and is skipped.
      const engine::Vector3 p = box->transform()->position(), s = box->transform()->lossyScale();
      // Standing in the water: its bottom under the surface and its top above it.
      if (p.y - std::abs(s.y) * 0.5f > 0.2f || p.y + std::abs(s.y) * 0.5f < -0.2f) continue;
      const float dx = p.x - centre.x, dz = p.z - centre.z;
      // A 2 by 4 box gets radius 2.4, a little past its longer half side. Squared distance sorts
      // the same as distance.
      circles.push_back({p.x, p.z, std::max(std::abs(s.x), std::abs(s.z)) * 0.6f, dx * dx + dz * dz});
    }
  }
  std::sort(circles.begin(), circles.end(), [](const Circle& a, const Circle& b) { return a.order < b.order; });
  for (int i = 0; i < engine::kWaterFoamCircles; ++i) {
    const auto k = static_cast<size_t>(i);
    // Unused slots are zeroed too, or circles of the previous level would remain.
    const engine::Color circle = k < circles.size() ? engine::Color(circles[k].x, circles[k].z, circles[k].radius, 1)
                                                    : engine::Color(0, 0, 0, 0);
    _sea->SetColor(kFoamNames[k], circle);
  }
}
