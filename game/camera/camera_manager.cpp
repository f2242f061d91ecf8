/*
 * Applies one named lens and pose to both cameras when the game starts, then recomputes framing
 * and aim from the fighters of the current level. Setup has to run first, since the other methods
 * read the references and settings it stores. StartLevel refills the group and places the collider
 * once, and ManualUpdate keeps moving the collider as enemies die. CoStartLevel has to start after
 * StartLevel, which would otherwise switch the virtual camera back on too early.
 */
#include "game/camera/camera_manager.h"

#include "engine/core/game_object.h"
#include "game/combat/player.h"
#include "game/data/data.h"

void CameraManager::Setup(Links links) {
  _mainCamera = links.mainCamera;
  _virtualCamera = links.virtualCamera;
  _targetGroup = links.targetGroup;
  _collider = links.collider;
  _settings = std::move(links.settings);
  _settingName = std::move(links.settingName);
}

const CameraSettings* CameraManager::GetSetting() const {
  // With duplicate names the first entry wins. The pointer leads into _settings, so it is good
  // only until Setup replaces that list.
  for (const auto& s : _settings)
    if (s.name == _settingName) return &s;
  return nullptr;
}

void CameraManager::StartGame() {
  if (_virtualCamera) _virtualCamera->gameObject()->SetActive(true);
  const CameraSettings* s = GetSetting();
  if (!s) {
    // The fallback is kept: from here on settingName() reports "Default", even if no entry of that
    // name exists either.
    _settingName = "Default";
    s = GetSetting();
  }
  if (!s) return;
  engine::Camera* cam = _mainCamera.get();
  engine::VirtualCamera* vcam = _virtualCamera.get();
  if (s->fov) {
    if (cam) cam->set_fieldOfView(s->fovValue);
    if (vcam) vcam->fieldOfView = s->fovValue;
  }
  if (s->pos) {
    if (cam) cam->transform()->set_position(s->posValue);
    if (vcam) vcam->transform()->set_position(s->posValue);
  }
  if (s->rot) {
    if (cam) cam->transform()->set_rotation(s->rotValue);
    if (vcam) vcam->transform()->set_rotation(s->rotValue);
  }
}

void CameraManager::StartLevel(Data& data) {
  LevelData& level = data.game.level;
  if (engine::TargetGroup* group = _targetGroup.get()) {
    // Emptied first, so that fighters of the previous level do not stay in the frame.
    group->Clear();
    if (Player* p = level.player.get(); p && p->rigidbody()) group->AddMember(p->rigidbody()->transform(), 1.5f, 1);
    for (auto& e : level.enemies)
      if (Player* enemy = e.get(); enemy && enemy->rigidbody()) group->AddMember(enemy->rigidbody()->transform(), 1, 3);
  }
  engine::Vector3 sum{};
  int n = 0;
  for (auto& e : level.enemies)
    if (Player* enemy = e.get()) {
      sum += enemy->transform()->position();
      ++n;
    }
  if (_collider && n > 0) _collider->transform()->set_position(sum / static_cast<float>(n));
  if (_virtualCamera) _virtualCamera->gameObject()->SetActive(true);
}

engine::Routine CameraManager::CoStartLevel(Data& data) {
  if (data.user.level % 5 != 0) co_return;
  const engine::Vector3 high{-7.5f, 10, -7.7f};
  if (_virtualCamera) {
    // Switched off until the routine resumes, so that the virtual camera starts again from the
    // high point.
    _virtualCamera->gameObject()->SetActive(false);
    _virtualCamera->transform()->set_position(high);
  }
  if (_mainCamera) _mainCamera->transform()->set_position(high);
  co_yield nullptr;
  if (_virtualCamera) _virtualCamera->gameObject()->SetActive(true);
}

void CameraManager::ManualUpdate(Data& data) {
  engine::Vector3 sum{};
  int n = 0;
  for (auto& e : data.game.level.enemies) {
    Player* enemy = e.get();
    // Killed enemies drop out of the average: with enemies at x 2, 4 and 9, losing the last moves
    // the middle from 5 to 3.
    if (!enemy || enemy->isKilled() || !enemy->rigidbody()) continue;
    sum += enemy->rigidbody()->transform()->position();
    ++n;
  }
  // With nobody left the collider stays where it was, and the division by zero is avoided.
  if (_collider && n > 0) _collider->transform()->set_position(sum / static_cast<float>(n));
}

