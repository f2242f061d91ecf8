#pragma once
// A fighting character: the user's, an enemy or a boss. This holds the state other parts of the
// game read (killed, falling, which side, the hips body) and the report of a death; the ragdoll,
// the gun and the shooting are added by the character's combat behaviour.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref_remap.h"
#include "engine/physics/rigidbody.h"

class LevelPlayer;

class Player : public engine::ComponentBase<Player> {
 public:
  bool _isEnemy = true;
  bool _isKilled = false;
  bool _falling = false;
  engine::Ref<engine::Rigidbody> _hipRigidbody;
  engine::Ref<LevelPlayer> _levelPlayer;
  std::string skinName_;

  bool isUser() const { return !_isEnemy; }
  bool isEnemy() const { return _isEnemy; }
  bool isKilled() const { return _isKilled; }
  bool falling() const { return _falling; }
  void set_falling(bool f) { _falling = f; }
  // The hips body (the character's own body when it has no separate hips).
  engine::Rigidbody* rigidbody() const;
  LevelPlayer* levelPlayer() const { return _levelPlayer.get(); }
  // The body material's name (under "PlayerSkin/"); the looks follow it once characters have them.
  void SetSkin(const std::string& skinName) { skinName_ = skinName; }
  const std::string& skinName() const { return skinName_; }

  // Marks the character killed (once) and reports it to the game manager.
  void OnKilled();
  // The kill test: a character whose body sinks to the water line (height 0) is killed.
  void Update() override;

  void RemapRefs(engine::RefRemap& remap) override;
};
