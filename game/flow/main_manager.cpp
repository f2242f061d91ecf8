#include "game/flow/main_manager.h"

#include <clocale>
#include <locale>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/ref_remap.h"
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

MainManager::MainManager() = default;
MainManager::MainManager(const MainManager& o)
    : ComponentBase(o), _game(o._game), _input(o._input), _ui(o._ui), _sound(o._sound), _ad(o._ad),
      mainCamera(o.mainCamera), inGameAds(o.inGameAds) {}
MainManager::~MainManager() = default;

void MainManager::RemapRefs(engine::RefRemap& remap) {
  remap(_game);
  remap(_input);
  remap(_ui);
  remap(_sound);
  remap(_ad);
}

void MainManager::OnEnable() {
  // "en-US" formatting: the classic locale writes and reads numbers with a point.
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(std::locale::classic());
  Initialize();
}

void MainManager::Initialize() {
  // Physics never advances by itself in this engine; FixedUpdate below is the only place it moves.
  _coroutine = std::make_unique<ManualCoroutine>(CoInitialize());
}

engine::Routine MainManager::CoInitialize() {
  engine::Log::Info("[MainManager.CoInitialize]");
  _data = std::make_unique<Data>();
  _data->user.Save();
  _data->process.initialize = true;

  _input->Initialize(mainCamera);
  _sound->Initialize();
  _ui->Initialize();
  _ad->Initialize(*_data);

  UserData& user = _data->user;
  if (!user.canSkipGdprCheck) {
    while (!_ad->SdkReady()) co_yield nullptr;
    switch (_ad->NeedsGdprConsent()) {
      case GdprConsent::Needed:
        co_yield GdprDialog::CoShow(_ui->gdprRoot.get());
        user.canSkipGdprCheck = true;
        user.gdprAccepted = true;
        user.Save();
        break;
      case GdprConsent::NotNeeded:
        user.canSkipGdprCheck = true;
        user.Save();
        break;
      case GdprConsent::Undecided:
        break;
    }
  }

  if (!_firebase) {
    _firebase = std::make_unique<FirebaseManager>();
    StartCoroutine(_firebase->CoLoad());
  }
  if (inGameAds) inGameAds->Start();
  _game->Initialize(*_data, *_input, *_sound, *_ad, *_firebase);

  if (_ui->black) _ui->black->SetActive(false);
  _data->process.initialize = false;

  co_yield CoStartGame();
}

engine::Routine MainManager::CoStartGame() {
  engine::Log::Info("[MainManager.CoStartGame]");
  co_yield _game->CoStartGame(*_data);
}

void MainManager::Update() {
  if (!_data || !_coroutine) {
    // Start-up failed before the record existed; nothing can run.
    return;
  }
  UserData& user = _data->user;
  if (!_adSdkRead && _ad->SdkReady()) {
    _adSdkRead = true;
    _ad->StartAd(false);
    _ad->StartBanner();
    if (_ad->NeedsGdprConsent() == GdprConsent::Needed && !user.gdprAccepted) {
      user.canSkipGdprCheck = false;
      user.Save();
    }
  }
  if (_data->process.initialize) {
    _coroutine->MoveNext();
    return;
  }
  _input->UpdateEvent();
  user.ManualUpdate(engine().time().deltaTime());
  _coroutine->MoveNext();
  _input->ManualLateUpdate();
}

void MainManager::FixedUpdate() {
  if (_data) engine::StepPhysics(engine(), _data->game.physicsTimeScale);
}
