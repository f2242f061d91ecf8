#pragma once
// A ready map view: an object tagged "dataCollector" carrying the occupancy grid's collector and its
// map view, with a brick and a pin template, drawing the grid as a `mapSize` metre square from
// `corner`. Drones show on it through a `mapPin`.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class Scene;
}

namespace drone {

class dataCollector;

dataCollector* BuildMapView(engine::Scene& scene, engine::Vector3 corner, float mapSize);

// Registers its drone with the scene's collector at start and reports its position every frame.
class mapPin : public engine::ComponentBase<mapPin> {
 public:
  void Start() override;
  void LateUpdate() override;

  int ticket = -1;

 private:
  engine::Ref<dataCollector> collector_;
};

}  // namespace drone
