#pragma once
// A recorder for the flight controller on the same drone: each frame it adds a row of the drone's
// state (time, position, route point, offsets to the target, rotor commands) to a table, and writes
// the table to the results folder when the controller's `save` is raised. It attaches itself as the
// controller's `dS` while enabled.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/lab/data_saver.h"

namespace drone {

class flightDataRecorder : public engine::ComponentBase<flightDataRecorder>, public flightRecorder {
 public:
  flightDataRecorder() = default;
  // A copy keeps the settings and starts with an empty table.
  flightDataRecorder(const flightDataRecorder& o)
      : ComponentBase(o), flightRecorder(), filename(o.filename), resultsDirectory(o.resultsDirectory) {}

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void write() override { writeNow(); }
  // Writes the table now; false (and logged) when the file cannot be written.
  bool writeNow();

  // The column names of every row.
  static const std::vector<std::string>& columns();

  std::string filename = "flightData";
  std::string resultsDirectory;  // empty: the desktop folder
  std::unique_ptr<dataSaver> table;

 private:
  engine::Ref<droneMovementController> controller_;
  float seconds_ = 0;
};

}  // namespace drone
