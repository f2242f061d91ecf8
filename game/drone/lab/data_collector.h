#pragma once
// The shared occupancy grid of exploring drones: 1000 x 1000 cells of 0.5 m around the first
// registered drone's start, each unseen (2), free (0) or a wall (1). A wall stays a wall. Cells that
// became walls are queued, oldest first, for the map view to draw.
//
// Limits (the callers are expected to stay inside them; what happens beyond is defined here):
// positions whose cell falls outside the grid are not stored (setValue returns false) and read as a
// wall, so that nothing plans through them; a drone registering when all ten slots are taken gets
// the ticket -1 (logged once), and positions reported for an unknown ticket are ignored.
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace drone {

class dataDrawer;

class dataCollector : public engine::ComponentBase<dataCollector> {
 public:
  static constexpr int dataMaxSize = 1000;
  static constexpr float maxExplorableDistance = 500;
  static constexpr int maxDrones = 10;

  static constexpr std::uint8_t kFree = 0;
  static constexpr std::uint8_t kWall = 1;
  static constexpr std::uint8_t kUnseen = 2;

  // A grid cell.
  struct indx {
    std::int32_t x = 0;
    std::int32_t z = 0;

    indx() = default;
    indx(std::int32_t x_, std::int32_t z_) : x(x_), z(z_) {}
    // (v.x, v.z), each truncated towards zero.
    explicit indx(engine::Vector3 v) : x(static_cast<std::int32_t>(v.x)), z(static_cast<std::int32_t>(v.z)) {}

    indx add(indx i) const { return {x + i.x, z + i.z}; }
    indx subtract(indx i) const { return {x - i.x, z - i.z}; }
    indx multiply(std::int32_t i) const { return {x * i, z * i}; }
    engine::Vector3 divideFloat(float f) const {
      return {(1 / f) * static_cast<float>(x), 0, (1 / f) * static_cast<float>(z)};
    }
    engine::Vector3 multiplyFloat(float f) const { return {static_cast<float>(x) * f, 0, static_cast<float>(z) * f}; }
    engine::Vector3 ToVector3() const { return {static_cast<float>(x), 0, static_cast<float>(z)}; }
    std::string ToString() const;
    static bool Equals(indx a, indx b) { return a.x == b.x && a.z == b.z; }
    bool operator==(const indx&) const = default;
  };

  // The grid itself.
  class Data {
   public:
    Data(int dataArraySize, float maxExplorableDistance, engine::Vector3 zeroPoint, indx zeroPointInData);

    indx v3ToIndx(engine::Vector3 v) const;
    engine::Vector3 indxToV3(indx i) const;
    // Stores val in v's cell unless the cell already holds it or is a wall; true when it changed.
    // A cell turning into a wall joins the new-wall list.
    bool setValue(engine::Vector3 v, std::uint8_t val);
    std::uint8_t getValue(int x, int z) const;
    std::uint8_t getValue(engine::Vector3 v) const;
    // Over the (2r + 1)^2 cells around v's cell, r = radius / 2 (integer division), row by row:
    // 1 at the first wall, else 2 when any cell is unseen, else 0.
    int areAllFree(engine::Vector3 v, int radius) const;
    std::list<indx>& getDirtyValuesList() { return dirtyValues; }
    indx getZeroPointInData() const { return zeroPointInData; }
    int getArraySize() const { return arraySize; }
    float cellSize() const { return maxExplorableDistance / static_cast<float>(arraySize); }
    bool contains(indx i) const { return i.x >= 0 && i.z >= 0 && i.x < arraySize && i.z < arraySize; }

    engine::Vector3 zeroPoint{};
    indx zeroPointInData{};
    float maxExplorableDistance = 0;
    int arraySize = 0;
    std::vector<std::uint8_t> dataArray;  // arraySize x arraySize, row x = i.x
    std::list<indx> dirtyValues;

   private:
    std::size_t offset(int x, int z) const {
      return static_cast<std::size_t>(x) * static_cast<std::size_t>(arraySize) + static_cast<std::size_t>(z);
    }
  };

  dataCollector() = default;
  // A copy shares nothing: it makes its own grid when its first drone registers.
  dataCollector(const dataCollector& o) : ComponentBase(o), dW(o.dW) {}

  // Registers a drone: on the first call makes the grid around dronePosition and hands it to the map
  // view. Returns the drone's slot, or -1 when all slots are taken.
  int initialize(engine::Vector3 dronePosition);
  void updatePosition(int ticket, engine::Vector3 pos);
  bool addDataToTheMatrix(engine::Vector3 v, std::uint8_t b) { return data ? data->setValue(v, b) : false; }
  bool sameIndx(engine::Vector3 a, engine::Vector3 b) const;

  std::shared_ptr<Data> data;
  engine::Ref<dataDrawer> dW;
  int ticket = 0;
  std::array<indx, maxDrones> dronesPositions{};
  bool initialized = false;

 private:
  bool warnedFull_ = false;
};

}  // namespace drone
