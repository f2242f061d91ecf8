#pragma once
// The development menu and its keys.
// (Stand-in: the calls the level loop makes; the menu comes with the debug tools.)
#include "engine/core/component.h"

class Data;
class LevelAssetManager;

class DebugManager : public engine::ComponentBase<DebugManager> {
 public:
  void Initialize(Data& data) { (void)data; }
  void StartLevel(Data& data) { (void)data; }
  void UpdateEvent(Data& data, LevelAssetManager& levelAsset) { (void)data, (void)levelAsset; }
};
