#include "game/effects/transform_extension.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

void TransformExtension::DestroyAllChild(engine::Transform* t) {
  engine::Scene& scene = *t->gameObject()->scene();
  // Destruction waits for the end of the frame, so the child list stays as it is while walking it.
  for (engine::Transform* child : t->children()) scene.Destroy(child->gameObject());
}
