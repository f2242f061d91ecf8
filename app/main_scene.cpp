#include "app/main_scene.h"

#include <cstdlib>

#include "app/assets_dir.h"
#include "app/debug_menu_view.h"
#include "app/world_content.h"
#include "engine/animation/animator.h"
#include "engine/animation/animation_clip.h"
#include "engine/camera_rig/path_follower.h"
#include "engine/camera_rig/target_group.h"
#include "engine/camera_rig/virtual_camera.h"
#include "engine/physics/colliders.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/ads/hidden_command.h"
#include "sdk/ingame_ads/in_game_ad_placement.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "game/ads/ad_manager.h"
#include "game/camera/camera_manager.h"
#include "game/camera/camera_shake.h"
#include "game/combat/block_behaviour.h"
#include "game/combat/player_manager.h"
#include "game/debug/debug_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"
#include "game/flow/ui_manager.h"
#include "game/input/input_manager.h"
#include "game/level/level_asset_manager.h"
#include "game/level/level_manager.h"
#include "game/level/level_template_builder.h"
#include "game/support/loading_logo.h"
#include "game/support/loading_logo_view.h"
#include "game/support/loading_screen.h"
#include "game/support/sound_manager.h"
#include "game/ui/effect_manager.h"
#include "game/ui/drone_body.h"
#include "game/ui/game_screen_builder.h"
#include "game/ui/game_ui_manager.h"
#include "sdk/ingame_ads/in_game_ads.h"

namespace app {

namespace {

engine::GameObject* Child(engine::Scene& scene, const char* name, engine::GameObject* parent) {
  return scene.CreateGameObject(name, parent->transform());
}

CameraManager* BuildCamera(engine::Scene& scene, engine::GameObject* root, engine::Camera*& mainCamera) {
  engine::GameObject* camObj = Child(scene, "Main Camera", root);
  camObj->set_tag("MainCamera");
  mainCamera = camObj->AddComponent<engine::Camera>();
  mainCamera->set_backgroundColor(engine::Color(0.53f, 0.81f, 0.95f));
  camObj->AddComponent<CameraShake>();

  engine::GameObject* sun = Child(scene, "Directional Light", root);
  sun->transform()->set_eulerAngles({50, -30, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->set_shadows(engine::LightShadows::Soft);

  engine::GameObject* cm = Child(scene, "CameraManager", root);
  auto* camera = cm->AddComponent<CameraManager>();
  auto* group = Child(scene, "TargetGroup", cm)->AddComponent<engine::TargetGroup>();
  auto* vcam = Child(scene, "VirtualCamera", cm)->AddComponent<engine::VirtualCamera>();
  vcam->outputCamera = mainCamera;
  vcam->follow = group;
  // The fighters fill a phone's narrow view: across it a third of each member's room is kept (a
  // metre beside an enemy, enough for its arms and gun), up and down all of it; the level row at
  // the top and the banner at the bottom are left out, and a level of one near enemy is not
  // framed closer than 20 m.
  vcam->framing = {.margin = 0.75f, .marginAcross = 0.33f, .minimumDistance = 20, .insetTop = 0.12f, .insetBottom = 0.14f};
  auto* aim = Child(scene, "AimCollider", cm)->AddComponent<engine::SphereCollider>();
  aim->set_radius(1.0f);
  aim->set_isTrigger(true);  // a target for the tap ray only; nothing bumps into it
  CameraSettings standard;
  standard.name = "Default";
  standard.fov = true;
  standard.fovValue = 30;
  standard.pos = true;
  standard.posValue = {0, 7, -16};
  standard.rot = true;
  standard.rotValue = engine::Quaternion::Euler(20, 0, 0);
  camera->Setup({.mainCamera = mainCamera,
                 .virtualCamera = vcam,
                 .targetGroup = group,
                 .collider = aim,
                 .settings = {standard},
                 .settingName = "Default"});
  return camera;
}

LevelManager* BuildLevelManager(engine::Scene& scene, engine::GameObject* root) {
  engine::GameObject* lm = Child(scene, "LevelManager", root);
  auto* level = lm->AddComponent<LevelManager>();
  engine::GameObject* levelRoot = Child(scene, "LevelRoot", lm);
  engine::GameObject* bgRoot = Child(scene, "Background", lm);
  BuildBackgrounds(scene, bgRoot);
  engine::GameObject* path = Child(scene, "SharkPath", lm);
  engine::GameObject* shark = BuildShark(scene, lm, path);
  LevelManager::Links links;
  links.root = levelRoot;
  links.bgRoot = bgRoot;
  links.shark = shark;
  links.sharkAnimator = shark->GetComponent<engine::Animator>();
  links.sharkPath = path;
  links.bevelMesh = BevelledCube(scene.engine());
  links.sharkParticle1 = BuildEffectPool(scene, lm, EffectKind::SharkSplash);
  links.sharkParticle2 = BuildEffectPool(scene, lm, EffectKind::SharkBite);
  level->Setup(std::move(links));
  return level;
}

}  // namespace

namespace {

engine::RectTransform* FullScreen(engine::GameObject* go) {
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({1, 1});
  rt->set_sizeDelta({0, 0});
  return rt;
}

// The loading screen on the start-up cover: the game's name, the loading gauge and a caption.
Tessel::LoadingScreen* BuildLoadingScreen(engine::Scene& scene, engine::GameObject* cover) {
  auto* screen = cover->AddComponent<Tessel::LoadingScreen>();
  engine::GameObject* title = Child(scene, "Title", cover);
  auto* titleRect = title->AddComponent<engine::RectTransform>();
  auto* titleText = title->AddComponent<engine::Text>();
  titleText->set_text("TIDEFIRE");
  titleText->set_fontSize(150);
  titleText->set_color({0.98f, 0.78f, 0.20f, 1});
  titleText->set_alignment(engine::TextAnchor::MiddleCenter);
  titleText->set_horizontalOverflow(engine::HorizontalWrapMode::Overflow);
  titleText->set_raycastTarget(false);
  titleRect->set_sizeDelta({1000, 220});
  titleRect->set_anchoredPosition({0, 120});
  screen->logo = Tessel::AddLoadingLogo(scene, cover, -120);
  engine::GameObject* caption = Child(scene, "Caption", cover);
  auto* captionRect = caption->AddComponent<engine::RectTransform>();
  auto* captionText = caption->AddComponent<engine::Text>();
  captionText->set_text("Loading");
  captionText->set_fontSize(48);
  captionText->set_color({0.75f, 0.80f, 0.90f, 1});
  captionText->set_alignment(engine::TextAnchor::MiddleCenter);
  captionText->set_raycastTarget(false);
  captionRect->set_sizeDelta({600, 80});
  captionRect->set_anchoredPosition({0, -210});
  return screen;
}

// The in-game advertising placements: a billboard template beside the level. Fills in the
// placements' share of the advertising manager's set-up.
void BuildAdmix(engine::Scene& scene, engine::GameObject* parent, AdManager::Links& ad) {
  engine::GameObject* admixRoot = scene.CreateGameObject("AdmixRoot", parent->transform());
  engine::GameObject* placement = scene.CreateGameObject("AdmixPlacement", parent->transform());
  placement->transform()->set_localPosition({9, 3.5f, 12});
  placement->transform()->set_localEulerAngles({0, 25, 0});
  placement->AddComponent<sdk::InGameAdPlacement>();
  ad.admixRoot = admixRoot;
  ad.admixPrefab = placement;
}

}  // namespace

// Resources read from the assets folder on first use.
void InstallResourceLoaders(engine::Engine& engine) {
  engine::Resources& res = engine.resources();
  res.assetsDir = AssetsDir();
  const std::filesystem::path dir = res.assetsDir;
  res.SetLoader<engine::AnimatorController>([dir](const std::string& path) -> std::shared_ptr<engine::AnimatorController> {
    std::filesystem::path file = dir / (path + ".json");
    if (!std::filesystem::exists(file)) return nullptr;
    return engine::LoadAnimatorController(file);
  });
}

MainScene BuildMainScene(engine::Engine& engine, bool start) {
  engine::Scene& scene = engine.scene();
  InstallResourceLoaders(engine);
  if (!engine.Get<sdk::InGameAds>()) engine.Provide<sdk::InGameAds>(std::make_shared<sdk::DesktopInGameAds>());

  engine::GameObject* root = scene.CreateGameObject("MainManager");
  root->SetActive(false);  // like a scene load: everything is in place before anything starts

  engine::GameObject* uiRoot = Child(scene, "UiManager", root);
  auto* ui = uiRoot->AddComponent<UiManager>();
  // The black cover: a canvas of its own above every game screen; the consent dialog brings its own.
  // The loading screen is drawn on it, so it shows and hides with the cover.
  engine::GameObject* black = Child(scene, "Black", uiRoot);
  black->AddComponent<engine::Canvas>()->set_sortingOrder(500);
  black->AddComponent<engine::CanvasScaler>()->screenMatchMode = engine::ScreenMatchMode::Expand;
  black->AddComponent<engine::GraphicRaycaster>();
  engine::GameObject* cover = Child(scene, "Cover", black);
  FullScreen(cover);
  cover->AddComponent<engine::Image>()->set_color({0, 0, 0, 1});
  auto* loading = BuildLoadingScreen(scene, black);
  engine::GameObject* gdprRoot = Child(scene, "GdprRoot", uiRoot);
  black->SetActive(false);
  gdprRoot->SetActive(false);
  ui->Setup({.black = black, .gdprRoot = gdprRoot});

  auto* input = Child(scene, "InputManager", root)->AddComponent<InputManager>();
  auto* sound = Child(scene, "SoundManager", root)->AddComponent<Tessel::SoundManager>();
  sound->assetRootPath = "Sounds";  // the effects the build synthesises into assets/Sounds
  auto* ad = Child(scene, "AdManager", root)->AddComponent<AdManager>();
  loading->sound = sound;
  // The cover's stages after its showing: the advertising SDK's start, which the consent check
  // waits for (the longest part of start-up).
  loading->stages.value = {[ad] { return ad->SdkReady(); }};

  engine::GameObject* gameObj = Child(scene, "GameManager", root);
  auto* game = gameObj->AddComponent<GameManager>();
  engine::Camera* mainCamera = nullptr;
  auto* camera = BuildCamera(scene, gameObj, mainCamera);
  auto* effect = Child(scene, "EffectManager", gameObj)->AddComponent<EffectManager>();
  auto* gameUi = Child(scene, "GameUiManager", gameObj)->AddComponent<GameUiManager>();
  BuildGameScreens(scene, gameUi->gameObject(), *gameUi, *effect, mainCamera);
  auto* level = BuildLevelManager(scene, gameObj);
  AdManager::Links adLinks;
  BuildAdmix(scene, level->gameObject(), adLinks);
  // The hidden tap code that opens the mediation debugger is a per-build setting; without one
  // there is no tap code.
  if (const char* code = std::getenv("TIDEFIRE_HIDDEN_COMMAND"); code && *code) {
    engine::GameObject* hidden = Child(scene, "HiddenCommand", uiRoot);
    adLinks.hiddenCommand = hidden->AddComponent<Tessel::HiddenCommand>(std::string(code));
  }
  ad->Setup(adLinks);
  auto* levelAsset = Child(scene, "LevelAssetManager", gameObj)->AddComponent<LevelAssetManager>();
  BlockBehaviour::InstallBlockContent(scene.engine());
  LoadLevelSets(*levelAsset, AssetsDir() / "levels", BuildEffectPool(scene, level->gameObject(), EffectKind::WaterSplash));
  engine::GameObject* pm = Child(scene, "PlayerManager", gameObj);
  auto* player = pm->AddComponent<PlayerManager>();
  engine::GameObject* playerRoot = Child(scene, "PlayerRoot", pm);
  engine::GameObject* bulletRoot = Child(scene, "BulletRoot", pm);
  DroneBody* drone = BuildDroneProp(scene, pm);
  player->Setup({.playerRoot = playerRoot, .bulletRoot = bulletRoot, .drone = drone ? drone->gameObject() : nullptr});
  auto* debug = Child(scene, "DebugManager", gameObj)->AddComponent<DebugManager>();
  BuildDebugMenuView(scene, *debug);
  game->Setup({.camera = camera,
               .ui = gameUi,
               .effect = effect,
               .level = level,
               .levelAsset = levelAsset,
               .player = player,
               .debug = debug});

  auto* main = root->AddComponent<MainManager>();
  main->Setup({.game = game,
               .input = input,
               .ui = ui,
               .sound = sound,
               .ad = ad,
               .mainCamera = mainCamera,
               .inGameAds = engine.Get<sdk::InGameAds>()});

  MainScene built{root, main, game, ad, ui, input, camera, level, levelAsset, player, gameUi, sound};
  if (start) StartMainScene(built);
  return built;
}

void StartMainScene(const MainScene& scene) { scene.root->SetActive(true); }

}  // namespace app
