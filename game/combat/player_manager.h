#pragma once
// Spawns the characters of each level at its stand points, turns the user's taps into shots of the
// user's character, forwards clear and fail to the characters and carries the user's character to
// the next stage under the drone.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

class Data;
class CameraManager;
class InputManager;
class VibrationManager;

class PlayerManager : public engine::ComponentBase<PlayerManager> {
 public:
  // One set of character templates and fall settings; the entry named like constantName() is used.
  struct Constant {
    std::string 名前;
    engine::Ref<engine::GameObject> playerPrefab;
    engine::Ref<engine::GameObject> enemyPrefab;
    engine::Ref<engine::GameObject> enemyBossPrefab;
    bool 落下アニメ = true;
    float 落下しきい値 = 4;
  };

  // The parents of the spawned characters and of the bullets, and the drone prop of the stage
  // transition: an object with a DroneBody, a plain object, or absent.
  struct Links {
    engine::Ref<engine::GameObject> playerRoot;
    engine::Ref<engine::GameObject> bulletRoot;
    engine::Ref<engine::GameObject> drone;
  };

  void Setup(const Links& links);
  // Hands over the character sets and names the one to use (the combat content does); makes the
  // parent of the hit effects when there is none yet.
  void SetConstants(std::vector<Constant> sets, std::string constantName);

  engine::GameObject* playerParent() const { return playerRoot.get(); }
  engine::GameObject* bulletParent() const { return bulletRoot.get(); }
  engine::GameObject* effectParent() const { return effectRoot.get(); }
  engine::GameObject* drone() const { return _drone.get(); }
  const std::vector<Constant>& allConstants() const { return constants; }
  const std::string& constantName() const { return _constantName; }

  // The bullets, copies of the "Bullet" template under the bullet container: a spent bullet goes
  // back to it when destroyed.
  engine::ObjectPool& bullets();
  // Fills the pools of the bullets and of their hit, blood and tracer effects so that play takes
  // from them and makes none: hidden copies only (no body joins the world, nothing is drawn from
  // the random generator). `bulletsReturning` bullets handed out are already destroyed and go back
  // to their pool at the end of this frame: they count as waiting.
  void WarmPools(std::size_t bulletsReturning = 0);
  // Copies each pool is filled to: more than are ever out at once in a level. Stray bullets fly on
  // until the next level start, so the bullets out at once reach about 300 (and their hits about
  // 30) over 1,000 levels of autoplay; filled to these, a long run makes no copies after its first
  // level and the objects at a level start stay flat.
  static constexpr std::size_t kWarmBullets = 384;
  static constexpr std::size_t kWarmEffects = 40;

  // Installs the combat content when there are no constants yet; hides the drone.
  void Initialize();
  // Destroys every character and bullet of an earlier run (spent bullets and effects go back to
  // their pools).
  void StartGame();
  // Places a character at every active stand point of the current level and fills the level's
  // player and enemy list, then starts them.
  void StartLevel(Data& data);
  // On the frame the pointer goes down: the user's character shoots where the tap ray meets.
  void UpdateEvent(Data& data, CameraManager& camera, InputManager& input, VibrationManager& vibration);
  // Makes, ahead of the next level start, as many copies of each character and gun template as the
  // most any level start has used so far, and when the next level's template is given (with the
  // data that picks the user's gun), at least as many as its stand points can ask for. The copies
  // stay inactive (no Awake, no body, no random draw) until a level start takes one in place of a
  // fresh copy; a template that the next level needs more of is copied at the start as before.
  void PrepareNextLevel(const engine::GameObject* nextLevel = nullptr, const Data* data = nullptr);
  // PrepareNextLevel in steps: PlanNextLevel settles how many copies to make, then each
  // PrepareOneCopy makes one of them, false when none is left to make.
  void PlanNextLevel(const engine::GameObject* nextLevel, const Data* data);
  bool PrepareOneCopy();
  // A copy of the gun template `gun` under `hand` with the template's own local pose, as
  // Instantiate(gun, hand) makes it: a prepared one when there is one, else a fresh copy.
  engine::GameObject* GunCopy(engine::GameObject& gun, engine::Transform& hand);
  void ClearLevel(Data& data);
  void FailLevel(Data& data);
  // Carries the user's character to the first stand point of the next level.
  engine::Routine CoNextLevel(Data& data);
  // The entry named constantName(), else the first; nothing when the list is empty.
  const Constant* GetConstant() const;

  // Where the tap ray from `camera` through `screen` aims: the first hit (through colliders marked
  // HitIgnore, the camera's aim collider decides). False when nothing is hit.
  static bool TapTarget(CameraManager& camera, engine::Vector2 screen, engine::Vector3& target);

 private:
  // Destroys the children of `root` but the copies waiting in their pool; gives how many of them
  // were bullets handed out by the bullet pool.
  std::size_t DestroyChildren(engine::GameObject* root);
  // A copy of `prefab` at `stand` under the character parent: a prepared one when there is one.
  engine::GameObject* CopyOf(engine::GameObject& prefab, const engine::Transform& stand);
  void HideDrone();

  engine::Ref<engine::GameObject> playerRoot;
  engine::Ref<engine::GameObject> bulletRoot;
  engine::Ref<engine::GameObject> effectRoot;
  std::string _constantName = "Default";
  engine::Ref<engine::GameObject> _drone;
  std::vector<Constant> constants;

  // Copies of one template prepared ahead; how many the current level has taken, and the most any
  // level has taken.
  struct Prepared {
    engine::Ref<engine::GameObject> prefab;
    std::vector<engine::Ref<engine::GameObject>> copies;
    int used = 0;
    int most = 0;
  };
  // The entry of `prefab` in `list` (made when missing), with one more use counted.
  static Prepared& CountUse(std::vector<Prepared>& list, engine::GameObject& prefab);
  // A prepared copy moved under `parent` keeping its local pose; nullptr when none is left.
  static engine::GameObject* TakePrepared(Prepared& p, engine::Transform* parent);
  // Raises the most of each character and gun template to what the stand points of the level
  // template `level` can take (every stand counted, active or not).
  void CountDemand(const engine::GameObject& level, const Data& data);
  // The entry of `prefab` in `list`, made when missing.
  static Prepared& EntryOf(std::vector<Prepared>& list, engine::GameObject& prefab);
  // Lets go of copies already gone and of those whose template is gone.
  static void DropDead(engine::Scene& scene, std::vector<Prepared>& list);
  // Makes one copy of the first template of `list` with fewer than the most any level has taken;
  // false when every template has as many.
  static bool TopUpOne(engine::Scene& scene, std::vector<Prepared>& list);
  engine::FreshOnCopy<std::vector<Prepared>> _prepared;      // the characters
  engine::FreshOnCopy<std::vector<Prepared>> _preparedGuns;  // the guns in their hands
  engine::FreshOnCopy<engine::ObjectPool> _bullets;
};
