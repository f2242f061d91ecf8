/*
 * Takes levels through a cycle: Prepare replaces the current level and returns to PreGame,
 * GameStart slides the root in and enters Game, and a result enters GameOver and starts a
 * coroutine that a derived class can override. The base coroutines end at once and do not call
 * NextLevel. Both slides animate the level root, and their completion callbacks carry the cycle
 * forward. Pointer events reach the level in every state, so a level must check the state itself.
 */
#include "game/framework/manager.h"

#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/input_state.h"
#include "engine/tween/tweens.h"
#include "game/framework/extension.h"
#include "game/framework/level.h"

namespace Corvalen::Draftwell {

namespace {
constexpr float kSlideSeconds = 0.25f;
constexpr const char* kBadState = "stateが不正です";
constexpr const char* kLevelKeys[] = {"1", "2", "3", "4", "5"};
}  // namespace

// Only stores the settings; the level appears with the next Prepare, which also wraps a first
// index outside the list.
void Manager::Setup(Settings settings) {
  _levelRoot = settings.levelRoot;
  _levels = std::move(settings.levels);
  _levelIndex = settings.firstLevel;
  _levelSlideInPositon = settings.levelSlideInPosition;
  _levelSlideOutPosition = settings.levelSlideOutPosition;
}

engine::Transform* Manager::levelRoot() const { return _levelRoot.get(); }
Level* Manager::currentLevel() const { return _currentLevel.get(); }

Manager* Level::manager() const {
  // The link set by Prepare wins; the search through the parents serves a level that Prepare has
  // not linked.
  if (Manager* m = manager_.get()) return m;
  return gameObject() ? gameObject()->GetComponentInParent<Manager>() : nullptr;
}

// The current level and the state are left out, so a copy starts in PreGame and cannot destroy the
// level its source is playing.
Manager::Manager(const Manager& o)
    : ComponentBase(o),
      _levelRoot(o._levelRoot),
      _levels(o._levels),
      _levelSlideInPositon(o._levelSlideInPositon),
      _levelSlideOutPosition(o._levelSlideOutPosition),
      _levelIndex(o._levelIndex) {}

void Manager::Prepare() {
  state = State::PreGame;
  // Without templates the current level is the one placed below the manager, and destroying it
  // would leave nothing to find again.
  if (Level* current = _currentLevel.get(); current && !_levels.empty()) {
    gameObject()->scene()->DestroyImmediate(current->gameObject());
    _currentLevel.reset();
  }
  if (!_levels.empty()) {
    const int count = static_cast<int>(_levels.size());
    // Adding count makes a negative remainder positive: with 3 levels, index 3 becomes 0 and -1
    // becomes 2.
    _levelIndex = ((_levelIndex % count) + count) % count;
    Level* tmpl = _levels[static_cast<size_t>(_levelIndex)].get();
    // The old level is already gone here, so there is no current level and pointer events are
    // dropped.
    if (!tmpl) {
      engine::Log::Error("[Manager.Prepare] level template " + std::to_string(_levelIndex) + " is missing");
      return;
    }
    engine::GameObject* copy = gameObject()->scene()->Instantiate(*tmpl->gameObject(), _levelRoot.get());
    // The copy is switched on explicitly, so templates may be kept inactive.
    copy->SetActive(true);
    _currentLevel = copy->GetComponent<Level>();
  } else {
    _currentLevel = gameObject()->GetComponentInChildren<Level>();
  }
  if (Level* level = _currentLevel.get()) level->manager_ = this;
}

void Manager::GameStart() {
  if (state != State::PreGame) {
    engine::Log::Error(kBadState);
    return;
  }
  engine::Transform* root = _levelRoot.get();
  if (!root) {
    // OnGameStarted runs before the state changes, here and after a slide, so an override still
    // sees PreGame and a result reported from it would be refused.
    OnGameStarted();
    state = State::Game;
    return;
  }
  // One slide at a time: a slide still running would end this level's play when it completes.
  engine::Tweens::Kill(root);
  // The callback holds a reference instead of `this`, because the manager may be gone when the
  // slide ends.
  engine::Ref<Manager> self(this);
  engine::Tweens::LocalMove(root, engine::Vector3(0, 0, 0), kSlideSeconds).OnComplete([self] {
    if (Manager* m = self.get()) {
      m->OnGameStarted();
      m->state = State::Game;
    }
  });
}

void Manager::GameOver() {
  if (state != State::Game) {
    engine::Log::Error(kBadState);
    return;
  }
  // Set before the coroutine starts, so a second result reported from inside it fails the check
  // above.
  state = State::GameOver;
  StartCoroutine(CoGameOver());
}

void Manager::Failed() {
  if (state != State::Game) {
    engine::Log::Error(kBadState);
    return;
  }
  state = State::GameOver;
  StartCoroutine(CoFailed());
}

engine::Routine Manager::CoGameOver() { co_return; }
engine::Routine Manager::CoFailed() { co_return; }

void Manager::NextLevel() {
  engine::Transform* root = _levelRoot.get();
  if (!root) {
    ++_levelIndex;
    Prepare();
    GameStart();
    return;
  }
  engine::Ref<Manager> self(this);
  engine::Tweens::LocalMove(root, _levelSlideOutPosition, kSlideSeconds).OnComplete([self] {
    Manager* m = self.get();
    if (!m) return;
    // The root jumps to the entry side before the new level is made: with the defaults it leaves
    // from x 0 to -20, is put at 20, and GameStart slides it back to 0. Prepare must come before
    // GameStart, which accepts only PreGame.
    if (engine::Transform* r = m->_levelRoot.get()) r->set_localPosition(m->_levelSlideInPositon);
    ++m->_levelIndex;
    m->Prepare();
    m->GameStart();
  });
}

void Manager::StopSlide() {
  StopAllCoroutines();
  if (engine::Transform* root = _levelRoot.get()) engine::Tweens::Kill(root);
}

void Manager::JumpToLevel(int index) {
  // A result routine or slide still running would advance past the chosen level when it ends.
  StopSlide();
  _levelIndex = index;
  Prepare();
  GameStart();
}

void Manager::Update() {
  auto* input = engine().Get<engine::InputState>();
  if (!input) return;
  for (int i = 0; i < 5; ++i) {
    if (input->GetKeyDown(kLevelKeys[i])) {
      JumpToLevel(i);
      // One jump a frame: if two keys go down together, the lower number wins. With 3 levels, key
      // 5 asks for index 4, which wraps to 1.
      return;
    }
  }
}

// The pointer forms replace absent data with the empty record and call the virtual reference
// forms, so one override receives both kinds of call.
void Manager::OnMainButtonDown(engine::PointerEventData* eventData) { OnMainButtonDown(Extension::ToPointer(eventData, none_)); }
void Manager::OnMainButtonBeginDrag(engine::PointerEventData* eventData) {
  OnMainButtonBeginDrag(Extension::ToPointer(eventData, none_));
}
void Manager::OnMainButtonDrag(engine::PointerEventData* eventData) { OnMainButtonDrag(Extension::ToPointer(eventData, none_)); }
void Manager::OnMainButtonEndDrag(engine::PointerEventData* eventData) {
  OnMainButtonEndDrag(Extension::ToPointer(eventData, none_));
}
void Manager::OnMainButtonUp(engine::PointerEventData* eventData) { OnMainButtonUp(Extension::ToPointer(eventData, none_)); }
void Manager::OnMainButtonClick(engine::PointerEventData* eventData) { OnMainButtonClick(Extension::ToPointer(eventData, none_)); }

void Manager::OnMainButtonDown(engine::PointerEventData& e) {
  if (Level* l = _currentLevel.get()) l->OnMainButtonDown(e);
}
void Manager::OnMainButtonBeginDrag(engine::PointerEventData& e) {
  if (Level* l = _currentLevel.get()) l->OnMainButtonBeginDrag(e);
}
void Manager::OnMainButtonDrag(engine::PointerEventData& e) {
  if (Level* l = _currentLevel.get()) l->OnMainButtonDrag(e);
}
void Manager::OnMainButtonEndDrag(engine::PointerEventData& e) {
  if (Level* l = _currentLevel.get()) l->OnMainButtonEndDrag(e);
}
void Manager::OnMainButtonUp(engine::PointerEventData& e) {
  if (Level* l = _currentLevel.get()) l->OnMainButtonUp(e);
}
void Manager::OnMainButtonClick(engine::PointerEventData& e) {
  if (Level* l = _currentLevel.get()) l->OnMainButtonClick(e);
}

}  // namespace Corvalen::Draftwell
