/*
 * Samples the flight controller once a frame into a dataSaver table and writes it out on request.
 * OnEnable makes the table and registers with the controller, LateUpdate appends rows, and
 * writeNow saves what has gathered.
 */
#include "game/drone/lab/flight_data_recorder.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace drone {

const std::vector<std::string>& flightDataRecorder::columns() {
  static const std::vector<std::string> names = {"time",    "x",       "y",       "z",   "routeX", "routeY",
                                                 "routeZ",  "targetX", "targetY", "targetZ", "pV1", "pV2",
                                                 "pO1",     "pO2"};
  return names;
}

void flightDataRecorder::OnEnable() {
  // Made only once, so disabling and enabling again keeps adding to the same rows.
  if (!table)
    table = std::make_unique<dataSaver>(
        resultsDirectory.empty() ? ResultsFolder::desktop() : ResultsFolder(resultsDirectory), filename, columns());
  controller_ = GetComponent<droneMovementController>();
  if (droneMovementController* c = controller_.get()) c->dS = this;
}

void flightDataRecorder::OnDisable() {
  // Clears the link only if it still points here, as another recorder may have taken it over.
  if (droneMovementController* c = controller_.get())
    if (c->dS == this) c->dS = nullptr;
}

void flightDataRecorder::LateUpdate() {
  droneMovementController* c = controller_.get();
  if (!c || !table) return;
  seconds_ += engine().time().deltaTime();
  const engine::Vector3 p = transform()->position();
  // The order of the values must match columns().
  const std::array<float, 14> row = {seconds_,   p.x,        p.y,        p.z,    c->routePosition.x, c->routePosition.y,
                                     c->routePosition.z, c->targetX, c->targetY, c->targetZ, c->pV1, c->pV2,
                                     c->pO1,     c->pO2};
  table->addLine(row);
}

bool flightDataRecorder::writeNow() { return table && table->saveOnFile(); }

}  // namespace drone
