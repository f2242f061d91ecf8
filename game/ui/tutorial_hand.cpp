#include "game/ui/tutorial_hand.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"

namespace {

bool TappedThisFrame(const engine::InputState* input) {
  if (!input) return false;
  if (input->GetMouseButtonDown(0)) return true;
  for (const engine::Touch& t : input->touches())
    if (t.phase == engine::TouchPhase::Began) return true;
  return false;
}

// Where on the screen (pixels) the first living enemy's body is, if it is in front of the camera.
bool EnemyOnScreen(const LevelData& level, const engine::Camera& camera, engine::Vector3& at) {
  for (const auto& ref : level.enemies) {
    Player* enemy = ref.get();
    if (!enemy || enemy->isKilled() || !enemy->rigidbody()) continue;
    at = camera.WorldToScreenPoint(enemy->rigidbody()->position());
    return at.z > 0;
  }
  return false;
}

}  // namespace

// The tap is read in the frame's update, where the level loop reads it too.
void TutorialHand::Update() {
  GameManager* game = Game();
  Data* data = game ? game->data() : nullptr;
  if (!data) return;
  const LevelData& level = data->game.level;
  if (level.currentLevel.get() != _level.get()) {
    _level = level.currentLevel.get();
    _tapped = false;
    _clock = 0;
  }
  if (TappedThisFrame(engine().Get<engine::InputState>())) _tapped = true;
}

// Placed in the late pass, once the level loop has moved the fighters and judged the level for this
// frame. The camera rig may ease the camera once more after it (the rig is switched on at each level
// start and so runs late); the hand then trails the view by that one damped step, under a pixel.
void TutorialHand::LateUpdate() { Place(engine().time().unscaledDeltaTime()); }

GameManager* TutorialHand::Game() {
  if (!_game) _game = GetComponentInParent<GameManager>();
  return _game.get();
}

void TutorialHand::Place(float dt) {
  GameManager* game = Game();
  Data* data = game ? game->data() : nullptr;
  bool show = false;
  engine::Vector3 at{};
  if (data) {
    const LevelData& level = data->game.level;
    const engine::Camera* camera = game->camera() ? game->camera()->mainCamera() : nullptr;
    show = !_tapped && data->user.totalClearLevel == 0 && level.currentLevel && level.loop() && level.effectEnabled &&
           !data->game.process.interstitial && engine().time().timeScale() > 0 && camera &&
           EnemyOnScreen(level, *camera, at);
  }
  _showing = show;
  engine::Image* hand = _links.hand.get();
  engine::Image* ring = _links.ring.get();
  if (hand) hand->gameObject()->SetActive(show);
  if (ring) ring->gameObject()->SetActive(show);
  if (!show) return;
  _target = at;
  _clock = std::fmod(_clock + dt, kPressPeriod);
  const float phase = _clock / kPressPeriod;
  const bool pressing = phase < kPressedShare;
  if (hand) {
    const std::shared_ptr<engine::Sprite>& look = pressing ? _links.pressingHand : _links.normalHand;
    if (look && hand->sprite() != look) hand->set_sprite(look);
    // Between presses the hand lifts a little off the spot.
    const float lift = pressing ? 0.0f : 18.0f * std::sin((phase - kPressedShare) / (1 - kPressedShare) * 3.14159265f);
    hand->transform()->set_position({at.x + lift * 0.5f, at.y - lift, 0});
  }
  if (ring) {
    // The ring grows from the spot while the hand presses and fades after.
    const float grow = std::fmin(phase / 0.6f, 1.0f);
    ring->transform()->set_position({at.x, at.y, 0});
    ring->transform()->set_localScale({0.3f + grow, 0.3f + grow, 1});
    engine::Color c = ring->color();
    c.a = 0.9f * (1 - grow);
    ring->set_color(c);
  }
}
