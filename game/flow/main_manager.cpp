/*
 * Starts the application and then drives it from the engine's callbacks. OnEnable begins one root
 * routine, CoInitialize, which sets up the managers, settles GDPR consent and then yields the game
 * itself; Update advances that routine once a frame, and FixedUpdate steps physics. They share the
 * record in _data, whose process.initialize flag tells Update whether start-up is still going on.
 */
#include "game/flow/main_manager.h"

#include <clocale>
#include <locale>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/physics_stepper.h"
#include "game/ads/ad_manager.h"
#include "game/analytics/firebase_manager.h"
#include "game/data/data.h"
#include "game/dialogs/gdpr_dialog.h"
#include "game/flow/game_manager.h"
#include "game/flow/manual_coroutine.h"
#include "game/flow/ui_manager.h"
#include "game/input/input_manager.h"
#include "game/support/sound_manager.h"
#include "sdk/ingame_ads/in_game_ads.h"

void MainManager::Setup(const Links& links) {
  _game = links.game;
  _input = links.input;
  _ui = links.ui;
  _sound = links.sound;
  _ad = links.ad;
  mainCamera = links.mainCamera;
  inGameAds = links.inGameAds;
}

MainManager::MainManager() = default;
MainManager::MainManager(const MainManager&) = default;
MainManager::~MainManager() = default;

void MainManager::OnEnable() {
  // "en-US" formatting: the classic locale writes and reads numbers with a point.
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(std::locale::classic());
  Initialize();
}

// The ManualCoroutine constructor advances the routine at once, so start-up runs inside this call
// as far as its first wait.
void MainManager::Initialize() {
  // Physics never advances by itself in this engine; FixedUpdate below is the only place it moves.
  _coroutine.value = std::make_unique<ManualCoroutine>(CoInitialize());
}

engine::Routine MainManager::CoInitialize() {
  engine::Log::Info("[MainManager.CoInitialize]");
  _data.value = std::make_unique<Data>();
  _data.value->user.Save();
  _data.value->process.initialize = true;

  _input->Initialize(mainCamera);
  _sound->Initialize();
  _ui->Initialize();
  _ad->Initialize(*_data.value);

  UserData& user = _data.value->user;
  if (!user.canSkipGdprCheck) {
    while (!_ad->SdkReady()) co_yield nullptr;
    switch (_ad->NeedsGdprConsent()) {
      case GdprConsent::Needed:
        co_yield GdprDialog::CoShow(engine().scene(), _ui->gdprParent());
        user.canSkipGdprCheck = true;
        user.gdprAccepted = true;
        user.Save();
        break;
      case GdprConsent::NotNeeded:
        user.canSkipGdprCheck = true;
        user.Save();
        break;
      // The skip flag stays unset, so the question comes up again at the next start.
      case GdprConsent::Undecided:
        break;
    }
  }

  // An existing manager is kept when Initialize runs again, so its loading coroutine starts once,
  // while Data is built anew each time.
  if (!_firebase.value) {
    _firebase.value = std::make_unique<FirebaseManager>(engine());
    StartCoroutine(_firebase.value->CoLoad());
  }
  if (inGameAds) inGameAds->Start();
  _game->Initialize(*_data.value, *_input, *_sound, *_ad, *_firebase.value);

  if (engine::GameObject* black = _ui->blackCover()) black->SetActive(false);
  // Cleared before the game is yielded, so the next Update already feeds input and counts play
  // time.
  _data.value->process.initialize = false;

  co_yield CoStartGame();
}

engine::Routine MainManager::CoStartGame() {
  engine::Log::Info("[MainManager.CoStartGame]");
  co_yield _game->CoStartGame(*_data.value);
}

void MainManager::Update() {
  if (!_data.value || !_coroutine.value) {
    // Start-up failed before the record existed; nothing can run.
    return;
  }
  UserData& user = _data.value->user;
  // A write that failed is retried on its back-off; play goes on with the record in memory.
  user.RetrySave(engine().time().unscaledDeltaTime());
  // Runs once, in the first frame that finds the SDK ready. A player who needs consent but has not
  // given it gets the skip flag cleared, so the next start checks again.
  if (!_adSdkRead && _ad->SdkReady()) {
    _adSdkRead = true;
    _ad->StartAd(false);
    _ad->StartBanner();
    if (_ad->NeedsGdprConsent() == GdprConsent::Needed && !user.gdprAccepted) {
      user.canSkipGdprCheck = false;
      user.Save();
    }
  }
  if (_data.value->process.initialize) {
    _coroutine.value->MoveNext();
    return;
  }
  // Input is read before the routine moves, so the play loop sees this frame's events; the input's
  // late update follows once the loop has run.
  _input->UpdateEvent();
  user.ManualUpdate(engine().time().deltaTime());
  _coroutine.value->MoveNext();
  _input->ManualLateUpdate();
}

void MainManager::FixedUpdate() {
  if (_data.value) engine::StepPhysics(engine(), _data.value->game.physicsTimeScale);
}
