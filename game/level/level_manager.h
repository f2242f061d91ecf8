#pragma once
// Builds the level to be played from its template at every level start (and, in drone mode, the
// four that follow it), adjusts it, tells every start-of-level listener, and runs the shark.
#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"
#include "game/effects/particle_manager.h"
#include "game/flow/manual_coroutine.h"

class Data;
class LevelData;
class LevelAssetManager;
class MeshBreaker;
class Player;
class ParticleManager;
namespace engine {
class Mesh;
}

class LevelManager : public engine::ComponentBase<LevelManager> {
 public:
  LevelManager();
  LevelManager(const LevelManager& other);
  ~LevelManager() override;

  // The objects it builds under and runs, and the bevelled mesh.
  struct Links {
    engine::Ref<engine::GameObject> root;    // parent of the built level(s)
    engine::Ref<engine::GameObject> bgRoot;  // backgrounds, one shown by name
    engine::Ref<engine::GameObject> shark;       // the shark model; carries the path follower
    engine::Ref<engine::Animator> sharkAnimator; // plays "Great_shark_swim" during an attack
    engine::Ref<engine::GameObject> sharkPath;   // the path object it swims along between attacks
    engine::Ref<ParticleManager> sharkParticle1;  // the two splash effects of an attack
    engine::Ref<ParticleManager> sharkParticle2;
    std::shared_ptr<engine::Mesh> bevelMesh;  // replaces plain cubes when bevelling is on
  };

  void Setup(Links links);
  engine::GameObject* levelParent() const { return root.get(); }
  engine::GameObject* backgroundParent() const { return bgRoot.get(); }

  // Destroys every child of root (out of play at the end of the frame, freed over the next ones).
  void Initialize();
  // Builds the level of user.level and returns its fresh state.
  LevelData StartLevel(Data& data, LevelAssetManager& asset);
  // Settles which level copies the next StartLevel will build (those of user.level as it is now)
  // and lets go of prepared copies it will not take; each PrepareOneCopy then makes one of them
  // ahead, hidden (no Awake, no body, no random draw), false when none is left to make. StartLevel
  // takes a prepared copy in place of a fresh one and builds the rest as before.
  void PlanNextLevel(const Data& data, const LevelAssetManager& asset);
  bool PrepareOneCopy();
  // Once every planned copy is made: asks the debris pool, in one call, for what the breakers of
  // those copies will ask at the level's start, so that the start finds the pieces waiting. False
  // when already done for this plan (or a copy is still to be made). StartLevel asks again, so the
  // start is whole without it.
  bool PrepareDebrisAhead();
  // Calls StartLevel() on every active start-of-level listener below this manager, except those of
  // the level that is leaving (destroyed at the end of this frame).
  void OnStartLevel();
  // Sends the shark to a character fallen into the water, replacing any attack under way.
  void SharkKillPlayer(Data& data, Player& player);
  engine::Routine CoSharkKillPlayer(Data& data, Player& player);
  void Update() override;

  // The background shown for a level.
  static std::string BackgroundName(const Data& data);
  // Where copy `i` of a drone-mode group stands (all at the origin outside drone mode).
  static engine::Vector3 LayoutPosition(const Data& data, int i);

 private:
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::GameObject> bgRoot;
  std::shared_ptr<engine::Mesh> _bevelMesh;
  engine::Ref<engine::GameObject> _shark;
  engine::Ref<engine::Animator> _sharkAnimator;
  engine::Ref<engine::GameObject> _sharkPath;
  static constexpr int kWarmSharkEffects = 2;
  engine::Ref<ParticleManager> _sharkParticle1;
  engine::Ref<ParticleManager> _sharkParticle2;
  // The shark's attack under way, advanced once a frame by Update; one scheduler for every attack.
  ManualCoroutine _coShark;
  engine::FreshOnCopy<std::vector<engine::Component*>> _startLevelScratch;  // kept storage
  // A copy of a level template made ahead (empty until made).
  struct PreparedLevel {
    engine::Ref<engine::GameObject> prefab;
    engine::Ref<engine::GameObject> copy;
    bool current = false;  // the copy of the level to play (the others of a group stand frozen)
  };
  engine::FreshOnCopy<std::vector<PreparedLevel>> _prepared;
  engine::FreshOnCopy<bool> _debrisAhead;  // PrepareDebrisAhead has run for this plan
  engine::FreshOnCopy<bool> _bevelAhead;   // the planned level's cubes will take the bevelled mesh
  engine::FreshOnCopy<std::vector<MeshBreaker*>> _breakerScratch;  // kept storage
  // How many level copies a level start builds: a group of five from user.level rounded down in
  // drone mode, else the one of user.level.
  static int GroupSize(const Data& data);
  // A copy of `prefab` under root, as Instantiate(prefab, root) makes it: a prepared one if any.
  engine::GameObject* CopyOfLevel(engine::GameObject& prefab);
};
