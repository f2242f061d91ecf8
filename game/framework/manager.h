#pragma once
// The prototype manager: plays one level at a time inside a level root that slides in from the
// right, forwards the main button's presses and drags to the current level, and after a result
// slides the level out to the left and the next one in. Number keys 1 to 5 jump to levels 0 to 4.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"
#include "engine/ui/event_system.h"

namespace engine {
class Transform;
}

namespace Corvalen::Draftwell {

class Level;

class Manager : public engine::ComponentBase<Manager> {
 public:
  enum class State { PreGame = 0, Game = 1, GameOver = 2 };

  Manager() = default;
  Manager(const Manager& o);

  // ---- authored ----
  // The root the levels are played under and the level templates, played in order from
  // `firstLevel` and then from the start again (without templates, the level below the manager
  // is played); where the root slides in from and out to.
  struct Settings {
    engine::Ref<engine::Transform> levelRoot;
    std::vector<engine::Ref<Level>> levels;
    int firstLevel = 0;
    engine::Vector3 levelSlideInPosition{20, 0, 0};
    engine::Vector3 levelSlideOutPosition{-20, 0, 0};
  };

  void Setup(Settings settings);

  // ---- state ----
  engine::Transform* levelRoot() const;
  Level* currentLevel() const;
  int levelIndex() const { return _levelIndex; }
  State state = State::PreGame;

  // Makes the level at levelIndex() (wrapped) the current one, in PreGame.
  virtual void Prepare();
  // Slides the level root in; once there, OnGameStarted and state Game. Only in PreGame.
  virtual void GameStart();
  virtual void OnGameStarted() {}
  // The level is won / lost. Only in Game; a second call for the same level is ignored.
  void GameOver();
  void Failed();
  virtual engine::Routine CoGameOver();
  virtual engine::Routine CoFailed();
  // Slides the level root out, then prepares and starts the next level.
  virtual void NextLevel();

  // Event forms, as the main button reports them (the data may be absent).
  void OnMainButtonDown(engine::PointerEventData* eventData);
  void OnMainButtonBeginDrag(engine::PointerEventData* eventData);
  void OnMainButtonDrag(engine::PointerEventData* eventData);
  void OnMainButtonEndDrag(engine::PointerEventData* eventData);
  void OnMainButtonUp(engine::PointerEventData* eventData);
  void OnMainButtonClick(engine::PointerEventData* eventData);
  // Pointer forms: forwarded to the current level.
  virtual void OnMainButtonDown(engine::PointerEventData& eventData);
  virtual void OnMainButtonBeginDrag(engine::PointerEventData& eventData);
  virtual void OnMainButtonDrag(engine::PointerEventData& eventData);
  virtual void OnMainButtonEndDrag(engine::PointerEventData& eventData);
  virtual void OnMainButtonUp(engine::PointerEventData& eventData);
  virtual void OnMainButtonClick(engine::PointerEventData& eventData);

  // Jumps to a level at once (what the number keys do): the running result and slide stop, the
  // current level is replaced and the new one slides in.
  void JumpToLevel(int index);

  void Update() override;

 protected:
  engine::Ref<engine::Transform> _levelRoot;
  std::vector<engine::Ref<Level>> _levels;
  engine::Vector3 _levelSlideInPositon{20, 0, 0};
  engine::Vector3 _levelSlideOutPosition{-20, 0, 0};

 private:
  void StopSlide();
  engine::Ref<Level> _currentLevel;
  int _levelIndex = 0;
  engine::PointerEventData none_;  // event data for events without a pointer
};

}  // namespace Corvalen::Draftwell
