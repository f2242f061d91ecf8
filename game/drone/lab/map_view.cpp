/*
 * Assembles the map as one tagged host object with collector, drawer and outline, and connects
 * drones to it. A mapPin finds the host by its tag at start, gets a ticket from the collector and
 * then sends its position under that ticket each frame, so the map must exist before the pin
 * starts.
 */
#include "game/drone/lab/map_view.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/lab/data_collector.h"
#include "game/drone/lab/data_drawer.h"
#include "game/drone/model_part.h"
#include "game/drone/polyline.h"

namespace drone {

using engine::Vector3;

dataCollector* BuildMapView(engine::Scene& scene, Vector3 corner, float mapSize) {
  // dataMaxSize bricks of this width side by side span exactly mapSize.
  const float cell = mapSize / static_cast<float>(dataCollector::dataMaxSize);
  engine::GameObject* brick = scene.CreateGameObject("Map brick");
  // Both templates are inactive, so they do not show up in the scene themselves.
  brick->SetActive(false);
  auto* b = brick->AddComponent<modelPart>();
  // Laid flat by the view (a turn about right): its thin side ends up vertical.
  b->size = {cell, cell, cell * 0.5f};
  b->colour = {0.25f, 0.2f, 0.2f, 1};
  engine::GameObject* pin = scene.CreateGameObject("Map pin");
  pin->SetActive(false);
  auto* p = pin->AddComponent<modelPart>();
  p->shape = modelPart::Shape::Sphere;
  p->size = Vector3{1, 1, 1} * (mapSize / 40);
  p->colour = {0.9f, 0.15f, 0.15f, 1};

  engine::GameObject* host = scene.CreateGameObject("Map");
  host->set_tag("dataCollector");
  host->transform()->set_position(corner);
  scene.CreateGameObject("wallspinscontainer", host->transform());
  scene.CreateGameObject("dronepinscontainer", host->transform());
  host->AddComponent<polyline>();  // the outline, filled in by the view
  auto* collector = host->AddComponent<dataCollector>();
  auto* drawer = host->AddComponent<dataDrawer>();
  drawer->wallObject = brick;
  drawer->dronePin = pin;
  drawer->maxMapSize = mapSize;
  collector->dW = drawer;
  return collector;
}

void mapPin::Start() {
  if (engine::GameObject* host = engine().scene().FindWithTag("dataCollector"))
    collector_ = host->GetComponent<dataCollector>();
  // Without a collector the ticket stays -1 and LateUpdate() does nothing.
  if (dataCollector* c = collector_.get()) ticket = c->initialize(transform()->position());
}

void mapPin::LateUpdate() {
  if (dataCollector* c = collector_.get()) c->updatePosition(ticket, transform()->position());
}

}  // namespace drone
