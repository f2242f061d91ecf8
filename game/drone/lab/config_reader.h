#pragma once
// Loads a gains record into the flight controller of its drone when the drone becomes active: the
// first data row of the table file `folder`/`PathFileToRead` in the results folder (all 24 columns
// of it) gives six fresh controllers and the seven cascade constants. While it is enabled the
// controller does not build its default controllers. A file that is missing or cannot be read is
// logged and the drone flies with the defaults.
#include <span>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/drone/drone_movement_controller.h"

namespace drone {

class configReader : public engine::ComponentBase<configReader>, public GainSource {
 public:
  void OnEnable() override;

  // Installs the record in the controller on the same drone; false (and logged) when it holds fewer
  // than 24 numbers.
  bool writeKeysOnDMC(std::span<const float> myVals);
  // The file to read: the results folder, '/', folder, '/', PathFileToRead, ".csv"; or, when
  // `exactPath` is set, that file itself.
  std::string filePath() const;

  bool readFile = false;
  std::string folder;
  std::string PathFileToRead;
  std::string resultsDirectory;  // empty: the desktop folder
  std::string exactPath;
  bool loaded = false;  // the last read installed a record
};

}  // namespace drone
