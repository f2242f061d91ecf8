/*
 * Draws the occupancy grid as a small map made of scene objects. Start lays the outline and
 * creates a pin for each drone slot; Update then runs timed passes that turn queued wall cells
 * into bricks and move the pins of registered drones. The queue lives in the grid shared with
 * dataCollector, so a cell taken here is gone for other readers too. While no grid is set, a pass
 * adds no bricks.
 */
#include "game/drone/lab/data_drawer.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/drone/polyline.h"

namespace drone {

using engine::Quaternion;
using engine::Vector3;

namespace {
// Bricks and pins lie flat on the map.
Quaternion Flat() { return Quaternion::AngleAxis(90, Vector3::right()); }

// Null when there is no such child; bricks and pins then go directly under the map object.
engine::GameObject* ChildNamed(engine::Transform* t, std::string_view name) {
  engine::Transform* c = t->Find(name);
  return c ? c->gameObject() : nullptr;
}
}  // namespace

void dataDrawer::setData(std::shared_ptr<dataCollector::Data> grid) { data = std::move(grid); }

Vector3 dataDrawer::mapPosition(dataCollector::indx cell) const {
  const float size = data ? static_cast<float>(data->getArraySize()) : static_cast<float>(dataCollector::dataMaxSize);
  // In a grid of 1000 cells drawn at 200 m, cell 500 lands 100 m along the axis, the middle of the
  // map.
  return transform()->position() + cell.divideFloat(size) * maxMapSize;
}

void dataDrawer::Start() {
  if (!dC) dC = GetComponent<dataCollector>();
  engine::Scene& scene = engine().scene();
  if (!wallspinscontainer) wallspinscontainer = ChildNamed(transform(), "wallspinscontainer");
  if (!dronepinscontainer) dronepinscontainer = ChildNamed(transform(), "dronepinscontainer");

  // The outline: a closed square from the own position along world right, then world forward.
  if (!lr) lr = GetComponent<polyline>();
  if (!lr) lr = gameObject()->AddComponent<polyline>();
  const Vector3 p = transform()->position();
  const Vector3 right = Vector3::right() * maxMapSize, forward = Vector3::forward() * maxMapSize;
  const Vector3 corners[] = {p, p + right, p + right + forward, p + forward, p};
  // The polyline is in the object's local space.
  lr->set_positionCount(5);
  for (int k = 0; k < 5; ++k) lr->SetPosition(k, transform()->InverseTransformPoint(corners[k]));

  if (dronePin) {
    engine::Transform* parent = dronepinscontainer ? dronepinscontainer->transform() : transform();
    // Pins exist for all slots from the start and keep this first position until a drone takes the
    // slot and a pass moves them.
    for (auto& pin : dronesPins) {
      engine::GameObject* copy = scene.Instantiate(*dronePin, Vector3{}, Flat(), parent);
      copy->SetActive(true);
      pin = copy;
    }
  }
}

void dataDrawer::Update() {
  actualTime -= engine().time().deltaTime();
  if (actualTime >= 0) return;
  // Adding the interval instead of resetting keeps the overshoot. A frame runs at most one pass,
  // so with an interval of 0.01 s and frames of 0.02 s each frame draws once the first second is
  // over.
  actualTime += interval;
  drawPass();
}

void dataDrawer::drawPass() {
  if (data) {
    auto& dirty = data->getDirtyValuesList();
    engine::Scene& scene = engine().scene();
    engine::Transform* parent = wallspinscontainer ? wallspinscontainer->transform() : transform();
    // Spreads the cost of many new walls: 25 queued cells take three passes, of 10, 10 and 5.
    for (int k = 0; k < kBricksPerPass && !dirty.empty(); ++k) {
      if (wallObject) {
        engine::GameObject* brick = scene.Instantiate(*wallObject, mapPosition(dirty.front()), Flat(), parent);
        brick->SetActive(true);
      }
      // Taken off even without a brick template, so the queue still drains; nrOfBricks therefore
      // counts cells handled.
      dirty.pop_front();
      ++nrOfBricks;
    }
  }
  if (dataCollector* collector = dC.get()) {
    for (int j = 0; j < collector->ticket && j < dataCollector::maxDrones; ++j) {
      // The slot is empty when no pin template was set.
      if (engine::GameObject* pin = dronesPins[static_cast<std::size_t>(j)].get())
        pin->transform()->set_position(mapPosition(collector->dronesPositions[static_cast<std::size_t>(j)]));
    }
  }
}

}  // namespace drone
