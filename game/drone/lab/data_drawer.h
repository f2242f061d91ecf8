#pragma once
// The map view of the occupancy grid: a square outline of `maxMapSize` metres starting at its own
// position, a flat brick for every wall cell and a pin for every registered drone, the 500 m grid
// drawn at 200 m. It draws new walls incrementally from the grid's new-wall list, at most ten bricks
// a pass, one pass every `interval` seconds.
#include <array>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/drone/lab/data_collector.h"

namespace engine {
class GameObject;
}

namespace drone {

class polyline;

class dataDrawer : public engine::ComponentBase<dataDrawer> {
 public:
  static constexpr int kBricksPerPass = 10;

  dataDrawer() = default;
  // A copy keeps the templates and settings and finds its own pins, containers and grid.
  dataDrawer(const dataDrawer& o)
      : ComponentBase(o), wallObject(o.wallObject), dronePin(o.dronePin), maxMapSize(o.maxMapSize),
        interval(o.interval) {}

  void Start() override;
  void Update() override;

  // Takes the grid and its new-wall list.
  void setData(std::shared_ptr<dataCollector::Data> grid);
  // Where a cell is drawn: own position + cell / arraySize * maxMapSize.
  engine::Vector3 mapPosition(dataCollector::indx cell) const;

  engine::Ref<engine::GameObject> wallObject;
  engine::Ref<engine::GameObject> dronePin;
  std::array<engine::Ref<engine::GameObject>, dataCollector::maxDrones> dronesPins{};
  float maxMapSize = 200;
  std::shared_ptr<dataCollector::Data> data;
  float interval = 0.01f;
  float actualTime = 1;
  engine::Ref<dataCollector> dC;
  engine::Ref<polyline> lr;
  engine::Ref<engine::GameObject> wallspinscontainer;
  engine::Ref<engine::GameObject> dronepinscontainer;
  int nrOfBricks = 0;

 private:
  void drawPass();
};

}  // namespace drone
