#pragma once
// Sets up and steers the game camera: applies the named settings for the run, fills the framing
// group at every level start, plays the intro sweep every fifth level and keeps the aiming
// collider at the middle of the living enemies.
#include <string>
#include <vector>

#include "engine/camera_rig/target_group.h"
#include "engine/camera_rig/virtual_camera.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/colliders.h"
#include "engine/render/camera.h"
#include "game/camera/camera_settings.h"

class Data;
class Player;

class CameraManager : public engine::ComponentBase<CameraManager> {
 private:
  engine::Ref<engine::Camera> _mainCamera;
  engine::Ref<engine::VirtualCamera> _virtualCamera;
  engine::Ref<engine::TargetGroup> _targetGroup;
  engine::Ref<engine::Collider> _collider;
  std::string _settingName = "Default";
  std::vector<CameraSettings> _settings;

 public:
  // The camera objects it steers (the rendering camera, the virtual camera that drives it, the
  // framing group, the aim collider) and the named settings to choose from.
  struct Links {
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::VirtualCamera> virtualCamera;
    engine::Ref<engine::TargetGroup> targetGroup;
    engine::Ref<engine::Collider> collider;
    std::vector<CameraSettings> settings;
    std::string settingName = "Default";  // the entry the run uses; "Default" when there is none so named
  };

  void Setup(Links links);
  engine::Camera* mainCamera() const { return _mainCamera.get(); }
  engine::Collider* collider() const { return _collider.get(); }
  const std::string& settingName() const { return _settingName; }

  void Initialize() {}
  // The entry named like settingName(), or nothing.
  const CameraSettings* GetSetting() const;
  void StartGame();
  void StartLevel(Data& data);
  // The intro: at level indices 0, 5, 10, ... a sweep from a high viewpoint; otherwise nothing.
  engine::Routine CoStartLevel(Data& data);
  void ManualUpdate(Data& data);
  void KillPlayer(Player& player) { (void)player; }

};
