#pragma once
// The development menu and keyboard shortcuts: jump between levels, force a result, switch the
// experiment group, hide advertising elements. Only in a development build (a debug build, or
// --dev); elsewhere the menu stays hidden and the keys do nothing.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class Data;
class LevelAssetManager;

class DebugManager : public engine::ComponentBase<DebugManager> {
 public:
  struct Entry {
    std::string label;
    std::function<void()> onClick;
  };

  // The object that holds the whole menu.
  void Setup(engine::GameObject* menuRoot) { _root = menuRoot; }
  // A development build shows the menu and takes the keys; other builds hide it.
  void set_developmentBuild(bool on) { developmentBuild = on; }

  // Builds the menu entries; in other builds hides the menu.
  void Initialize(Data& data);
  void StartLevel(Data& data) { Refresh(data); }
  void Refresh(Data& data);
  // The keyboard shortcuts R, E, W, F, D.
  void UpdateEvent(Data& data, LevelAssetManager& levelAsset);
  bool IsActive() const { return _root && _root->activeInHierarchy(); }
  void SetActive(bool active) {
    if (_root) _root->SetActive(active);
  }

  // The toggle button's label and the menu's entries, in order; the screen draws and clicks them.
  const std::string& toggleLabel() const { return toggleLabel_; }
  std::vector<Entry>& entries() { return entries_; }
  // Jumps by `step` levels (the index wraps within the set), counting the jump as clears.
  static void JumpLevel(Data& data, int step, int maxLevel);

 private:
  engine::Ref<engine::GameObject> _root;
  bool developmentBuild = false;
  std::string toggleLabel_;
  std::vector<Entry> entries_;
};
