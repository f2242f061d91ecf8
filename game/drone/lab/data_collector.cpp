/*
 * Keeps a square grid of cell states that is written and queried by world position, and a table of
 * the cells the drones are in. The first initialize call builds the grid with that drone at its
 * middle and shares it with the map view; before that, position updates and cell writes have no
 * effect. World positions go through v3ToIndx, which ignores height. Cells that turn into walls
 * are also queued for drawing.
 */
#include "game/drone/lab/data_collector.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/drone/lab/data_drawer.h"

namespace drone {

using engine::Vector3;

std::string dataCollector::indx::ToString() const {
  return "[x:" + std::to_string(x) + ",z:" + std::to_string(z) + "]";
}

dataCollector::Data::Data(int size, float span, Vector3 zero, indx zeroInData)
    : zeroPoint(zero),
      zeroPointInData(zeroInData),
      maxExplorableDistance(span),
      arraySize(size),
      dataArray(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), kUnseen) {}

// With 1000 cells over 500 m, an offset of 1.3 m gives 2.6, cut to 2, so cell 502. An offset of
// -0.3 m gives -0.6, cut to 0, so the middle cell covers both sides of the zero point.
dataCollector::indx dataCollector::Data::v3ToIndx(Vector3 v) const {
  // The offset divided by the span, then times the cell count: truncated towards zero, as for a cast.
  const float cx = (v.x - zeroPoint.x) / maxExplorableDistance * static_cast<float>(arraySize);
  const float cz = (v.z - zeroPoint.z) / maxExplorableDistance * static_cast<float>(arraySize);
  const auto trunc = [](float c) {
    // Far outside the grid: keep the value representable, it reads as outside all the same.
    if (!(c > -1e9f && c < 1e9f)) return c > 0 ? 1000000000 : -1000000000;
    return static_cast<std::int32_t>(c);
  };
  return {zeroPointInData.x + trunc(cx), zeroPointInData.z + trunc(cz)};
}

// Gives the cell's edge nearest the zero point, not its centre: cell 502 maps back to 1.0 m, at
// the zero point's height.
Vector3 dataCollector::Data::indxToV3(indx i) const {
  const float cell = cellSize();
  return {zeroPoint.x + cell * static_cast<float>(i.x - zeroPointInData.x), zeroPoint.y,
          zeroPoint.z + cell * static_cast<float>(i.z - zeroPointInData.z)};
}

bool dataCollector::Data::setValue(Vector3 v, std::uint8_t val) {
  const indx i = v3ToIndx(v);
  if (!contains(i)) return false;
  std::uint8_t& cell = dataArray[offset(i.x, i.z)];
  // Leaving early here also means that a wall joins the queue only once.
  if (cell == val || cell == kWall) return false;
  if (val == kWall) dirtyValues.push_back(i);
  cell = val;
  return true;
}

std::uint8_t dataCollector::Data::getValue(int x, int z) const {
  if (!contains({x, z})) return kWall;
  return dataArray[offset(x, z)];
}

std::uint8_t dataCollector::Data::getValue(Vector3 v) const {
  const indx i = v3ToIndx(v);
  return getValue(i.x, i.z);
}

int dataCollector::Data::areAllFree(Vector3 v, int radius) const {
  const indx c = v3ToIndx(v);
  // A radius of 5 gives r = 2 and a block of 5 x 5 cells; a radius of 1 checks the own cell alone.
  const int r = radius / 2;
  bool unseen = false;
  for (int x = c.x - r; x <= c.x + r; ++x) {
    for (int z = c.z - r; z <= c.z + r; ++z) {
      const std::uint8_t value = getValue(x, z);
      if (value == kWall) return 1;
      if (value == kUnseen) unseen = true;
    }
  }
  return unseen ? 2 : 0;
}

int dataCollector::initialize(Vector3 dronePosition) {
  if (!initialized) {
    data = std::make_shared<Data>(dataMaxSize, maxExplorableDistance, dronePosition,
                                  indx{dataMaxSize / 2, dataMaxSize / 2});
    dronesPositions.fill({});
    if (dataDrawer* drawer = dW.get()) drawer->setData(data);
    initialized = true;
  }
  if (ticket >= maxDrones) {
    if (!warnedFull_) engine::Log::Warning("[dataCollector.initialize] all {} drone slots are taken", maxDrones);
    warnedFull_ = true;
    return -1;
  }
  dronesPositions[static_cast<std::size_t>(ticket)] = data->v3ToIndx(dronePosition);
  // ticket is both the next slot and the number of drones registered, so successive calls return 0
  // to 9.
  return ticket++;
}

void dataCollector::updatePosition(int t, Vector3 pos) {
  if (!data || t < 0 || t >= ticket) return;
  dronesPositions[static_cast<std::size_t>(t)] = data->v3ToIndx(pos);
}

bool dataCollector::sameIndx(Vector3 a, Vector3 b) const {
  // Without a grid even identical positions compare as different.
  if (!data) return false;
  return indx::Equals(data->v3ToIndx(a), data->v3ToIndx(b));
}

}  // namespace drone
