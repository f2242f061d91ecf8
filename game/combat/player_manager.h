#pragma once
// Spawns the characters of each level at its stand points and forwards the level's moments to them.
// (Stand-in: simple figures with one body each; the ragdolls, guns and shooting come with combat.)
#include "engine/core/component.h"
#include "engine/core/ref_remap.h"
#include "engine/core/routine.h"

class Data;
class CameraManager;
class InputManager;
class VibrationManager;

class PlayerManager : public engine::ComponentBase<PlayerManager> {
 public:
  engine::Ref<engine::GameObject> playerRoot;
  engine::Ref<engine::GameObject> bulletRoot;

  void Initialize() {}
  // Destroys every character and bullet of an earlier run.
  void StartGame();
  // Places a character at every active stand point of the current level and fills the level's
  // player and enemy list.
  void StartLevel(Data& data);
  void UpdateEvent(Data& data, CameraManager& camera, InputManager& input, VibrationManager& vibration);
  void ClearLevel(Data& data) { (void)data; }
  void FailLevel(Data& data) { (void)data; }
  engine::Routine CoNextLevel(Data& data);

  void RemapRefs(engine::RefRemap& remap) override {
    remap(playerRoot);
    remap(bulletRoot);
  }

 private:
  void DestroyChildren(engine::GameObject* root);
};
