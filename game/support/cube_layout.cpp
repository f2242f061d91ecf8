/*
 * Fills an object with a cubic grid of prefab copies, starting over on each rebuild.
 */
#include "game/support/cube_layout.h"

#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"

void CubeLayout::Update() {
  if (_refresh) Rebuild();
}

void CubeLayout::Rebuild() {
  engine::Scene& scene = *gameObject()->scene();
  // Taken before any copy is made, so only the old children are destroyed, not the new grid.
  const std::vector<engine::Transform*> children = transform()->children();
  for (engine::Transform* child : children) scene.Destroy(child->gameObject());
  engine::GameObject* prefab = _prefab.get();
  // Without a prefab the old children are still removed and the object ends up empty.
  if (!prefab) return;
  for (int i = 0; i < xCount; ++i)
    for (int j = 0; j < xCount; ++j)
      for (int k = 0; k < xCount; ++k) {
        engine::GameObject* copy = scene.Instantiate(*prefab, transform());
        engine::Transform* t = copy->transform();
        t->set_localPosition({_size.x * static_cast<float>(i), _size.y * static_cast<float>(j), _size.z * static_cast<float>(k)});
        // The turn grows with j, the vertical index: at 15 degrees per layer, layer 2 stands at
        // 30.
        t->set_localRotation(engine::Quaternion::AngleAxis(_rotation * static_cast<float>(j), engine::Vector3::up()));
      }
}

