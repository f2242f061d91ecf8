/*
 * Shows the player a newly won gun or skin, either in the reward window, optionally tied to a
 * rewarded ad, or in a simpler overlay. Both routes resolve their services when they start, build
 * an inactive model from the reward data and hand it to the display, then wait until that has
 * finished. Models come from loaded templates where these exist and are otherwise put together
 * from primitive shapes. Initialize puts both displays into their resting state and belongs before
 * the first play.
 */
#include "game/ui/effect_manager.h"

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/ads/ad_manager.h"
#include "game/flow/game_manager.h"
#include "game/support/sound_manager.h"
#include "game/ui/reward2.h"
#include "game/ui/reward_over_ray.h"
#include "game/ui/ui_sprites.h"

// Works on a copy and fills only the hooks that are still empty, so services set by hand take
// precedence. Without a GameManager the copy is returned as it stands, possibly with empty hooks.
RewardServices RewardServices::Resolved() const {
  RewardServices r = *this;
  GameManager* game = GameManager::instance();
  if (!game) return r;
  if (AdManager* ad = game->ad()) {
    // The hooks hold plain pointers to the managers, so a resolved set must not be used after
    // those are gone. Resolving afresh for each play keeps that time short.
    if (!r.rewardedReady) r.rewardedReady = [ad] { return ad->RewardedReady(); };
    if (!r.showRewarded)
      r.showRewarded = [ad](std::function<void()> onBegin, std::function<void(bool)> onEnd) {
        return static_cast<int>(ad->ShowRewarded(std::move(onBegin), std::move(onEnd)));
      };
  }
  if (!r.data) r.data = game->data();
  if (!r.playSe)
    if (Tessel::SoundManager* sound = game->sound())
      r.playSe = [sound](std::string_view name) { sound->PlaySe(name, 0, false, true, 1, 0); };
  return r;
}

void EffectManager::Initialize() {
  if (RewardOverRay* r = _reward.get()) r->PrepareByOpenedItem();
  if (Reward2* r = _reward2.get()) r->gameObject()->SetActive(false);
}

namespace {

engine::GameObject* Part(engine::Scene& scene, engine::Transform* parent, engine::PrimitiveType type, engine::Vector3 pos,
                         engine::Vector3 scale, const std::shared_ptr<engine::Material>& material,
                         engine::Vector3 euler = {}) {
  engine::GameObject* go = scene.CreateGameObject("Part", parent);
  go->AddComponent<engine::MeshFilter>()->set_sharedMesh(engine::RenderWorld::Of(scene.engine()).builtinMesh(type));
  go->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(material);
  go->transform()->set_localPosition(pos);
  go->transform()->set_localScale(scale);
  go->transform()->set_localEulerAngles(euler);
  return go;
}

engine::Color SkinColour(const std::string& skin) {
  if (skin == "PlayerSkinDot") return {0.95f, 0.45f, 0.6f, 1};
  if (skin == "PlayerSkinVessix") return {0.35f, 0.85f, 0.55f, 1};
  if (skin == "PlayerSkinTiger") return {1.0f, 0.6f, 0.1f, 1};
  if (skin == "PlayerSkinStripe") return {0.4f, 0.5f, 1.0f, 1};
  return {0.92f, 0.92f, 0.95f, 1};
}

// Our own stand-in models, about the size of the real ones (a gun some 0.5 m long, a body 2 m tall).
engine::GameObject* OwnGun(engine::Scene& scene, GunType gun) {
  engine::GameObject* root = scene.CreateGameObject(std::string("Gun_") + ScreenSprites::GunName(gun));
  // Stays hidden while the parts are added; whoever receives the model switches it on.
  root->SetActive(false);
  auto metal = engine::Material::Create({0.22f, 0.24f, 0.3f, 1});
  auto accent = engine::Material::Create(gun == GunType::ShotGun ? engine::Color(0.6f, 0.36f, 0.18f, 1)
                                                                  : engine::Color(1, 0.55f, 0.15f, 1));
  metal->SetFloat("_Glossiness", 0.7f);
  engine::Transform* t = root->transform();
  using P = engine::PrimitiveType;
  // Drawn some 0.3 m long; the window shows it at three times that.
  switch (gun) {
    case GunType::HandGun:
      Part(scene, t, P::BevelledCube, {0, 0.03f, 0.03f}, {0.05f, 0.06f, 0.2f}, metal);
      Part(scene, t, P::BevelledCube, {0, -0.05f, -0.04f}, {0.045f, 0.12f, 0.06f}, accent, {-15, 0, 0});
      break;
    case GunType::MachineGun:
      Part(scene, t, P::BevelledCube, {0, 0.02f, 0.02f}, {0.06f, 0.07f, 0.28f}, metal);
      // Turned 90 degrees about x, so that the cylinder's long axis, y, lies along the barrel
      // direction z.
      Part(scene, t, P::Cylinder, {0, 0.03f, 0.22f}, {0.025f, 0.07f, 0.025f}, metal, {90, 0, 0});
      Part(scene, t, P::BevelledCube, {0, -0.06f, 0.06f}, {0.035f, 0.12f, 0.05f}, accent, {15, 0, 0});
      Part(scene, t, P::BevelledCube, {0, -0.04f, -0.07f}, {0.04f, 0.1f, 0.05f}, accent, {-15, 0, 0});
      Part(scene, t, P::BevelledCube, {0, 0.0f, -0.18f}, {0.05f, 0.07f, 0.1f}, accent);
      break;
    case GunType::ShotGun:
      Part(scene, t, P::Cylinder, {0, 0.035f, 0.1f}, {0.035f, 0.17f, 0.035f}, metal, {90, 0, 0});
      Part(scene, t, P::Cylinder, {0, -0.005f, 0.1f}, {0.035f, 0.17f, 0.035f}, metal, {90, 0, 0});
      Part(scene, t, P::BevelledCube, {0, -0.005f, 0.05f}, {0.05f, 0.04f, 0.09f}, accent);
      Part(scene, t, P::BevelledCube, {0, -0.01f, -0.13f}, {0.05f, 0.08f, 0.16f}, accent, {12, 0, 0});
      break;
  }
  return root;
}

engine::GameObject* OwnBody(engine::Scene& scene, const std::string& skin) {
  engine::GameObject* root = scene.CreateGameObject("PlayerSkinBody");
  root->SetActive(false);
  auto body = engine::Material::Create(SkinColour(skin));
  auto dark = engine::Material::Create({0.15f, 0.15f, 0.2f, 1});
  engine::Transform* t = root->transform();
  using P = engine::PrimitiveType;
  Part(scene, t, P::Capsule, {0, 1.1f, 0}, {0.5f, 0.42f, 0.35f}, body);
  Part(scene, t, P::Sphere, {0, 1.75f, 0}, {0.42f, 0.42f, 0.42f}, body);
  // The two dark eyes sit at negative z, so the figure faces that way.
  Part(scene, t, P::Sphere, {-0.09f, 1.8f, -0.19f}, {0.07f, 0.07f, 0.03f}, dark);
  Part(scene, t, P::Sphere, {0.09f, 1.8f, -0.19f}, {0.07f, 0.07f, 0.03f}, dark);
  // One pass per side, with the sign mirroring position and tilt: the arms are at x = -0.36 and
  // 0.36, leaning by -12 and 12 degrees, and the legs at -0.13 and 0.13.
  for (float side : {-1.0f, 1.0f}) {
    Part(scene, t, P::Capsule, {side * 0.36f, 1.12f, 0}, {0.14f, 0.32f, 0.14f}, body, {0, 0, side * 12});
    Part(scene, t, P::Capsule, {side * 0.13f, 0.38f, 0}, {0.17f, 0.38f, 0.17f}, body);
  }
  // The bands measure 0.52 by 0.37 against the torso's 0.5 by 0.35, so they stand out just enough
  // to be seen.
  if (skin == "PlayerSkinStripe" || skin == "PlayerSkinTiger")
    for (float y : {0.9f, 1.1f, 1.3f}) Part(scene, t, P::Cylinder, {0, y, 0}, {0.52f, 0.03f, 0.37f}, dark);
  return root;
}

}  // namespace

// Returns a new, inactive object in this object's scene, or null for a reward that is neither a
// gun nor a skin. A template is copied rather than used directly, so changes to the model leave it
// untouched.
engine::GameObject* EffectManager::BuildRewardModel(const RewardData& reward) {
  engine::Scene& scene = *gameObject()->scene();
  engine::Resources& res = engine().resources();
  if (reward.rewardType == RewardType::Guns) {
    if (engine::GameObject* tmpl = res.LoadTemplate(std::string("Guns/") + ScreenSprites::GunName(reward.gunType))) {
      engine::GameObject* copy = scene.Instantiate(*tmpl);
      copy->SetActive(false);
      return copy;
    }
    return OwnGun(scene, reward.gunType);
  }
  if (reward.rewardType == RewardType::Skin) {
    if (engine::GameObject* tmpl = res.LoadTemplate("PlayerSkin/PlayerSkinBody")) {
      engine::GameObject* copy = scene.Instantiate(*tmpl);
      copy->SetActive(false);
      // The template is shared by all skins, and the material named after the skin sets them
      // apart. It goes on the first renderer found; if it cannot be loaded, the copy keeps the
      // materials it came with.
      if (auto material = res.Load<engine::Material>("PlayerSkin/" + reward.skinName)) {
        std::vector<engine::Renderer*> renderers;
        copy->GetComponentsInChildren<engine::Renderer>(renderers, true);
        if (!renderers.empty()) renderers.front()->set_sharedMaterial(material);
      }
      return copy;
    }
    return OwnBody(scene, reward.skinName);
  }
  return nullptr;
}

engine::Routine EffectManager::CoPlayReward2(RewardData reward, bool ad, std::function<void(bool)> onComplete) {
  // The reward and the callback are taken by value because this routine outlives the call that
  // created it.
  RewardServices svc = services.Resolved();
  // An ad play needs a hook that exists and reports an ad ready. Otherwise the caller is told
  // false before the window has been shown.
  if (ad && !(svc.rewardedReady && svc.rewardedReady())) {
    if (onComplete) onComplete(false);
    co_return;
  }
  Reward2* window = _reward2.get();
  if (!window) co_return;
  // The services go in before the window is activated, so they are in place for whatever it does
  // from then on.
  window->SetServices(svc);
  window->gameObject()->SetActive(true);
  if (reward.rewardType != RewardType::Guns && reward.rewardType != RewardType::Skin) {
    window->gameObject()->SetActive(false);
    co_return;
  }
  engine::GameObject* model = BuildRewardModel(reward);
  // A body about 2 m tall is lowered by 1 to bring its middle to the origin and keeps its size,
  // while a gun some 0.3 m long is tilted by 25 degrees and enlarged three times, to about 0.9 m.
  if (reward.rewardType == RewardType::Skin)
    co_yield window->CoPlay(reward, model, ad, {0, -1, 0}, {0, 0, 0}, 1, onComplete);
  else
    co_yield window->CoPlay(reward, model, ad, {0, 0, 0}, {0, 0, -25}, 3, onComplete);
  // The window may have been destroyed while the routine waited, so it is looked up again instead
  // of using the earlier pointer.
  if (Reward2* w = _reward2.get()) w->gameObject()->SetActive(false);
}

engine::Routine EffectManager::CoPlayReward(RewardData reward) {
  RewardOverRay* overlay = _reward.get();
  if (!overlay) co_return;
  RewardServices svc = services.Resolved();
  // Resets the overlay first, so that nothing of an earlier reward is left when the new title and
  // model go in.
  overlay->PrepareByOpenedItem();
  engine::GameObject* model = BuildRewardModel(reward);
  if (reward.rewardType == RewardType::Skin) {
    overlay->SetTitle("NEW SKIN!");
    overlay->SetReward(model, {0, -0.25f, 0}, {0, 0, 0}, 0.22f);
  } else {
    overlay->SetTitle("NEW WEAPON!");
    overlay->SetReward(model, {0, 0, 0}, {0, 0, 0}, 0.5f);
  }
  // The flag is shared between this routine and the callback. The callback can therefore still set
  // it safely if the routine has been dropped before the overlay finishes.
  auto done = std::make_shared<bool>(false);
  overlay->Play(nullptr, nullptr, [done] { *done = true; });
  // Sounded once the overlay has started. The routine then yields each frame until the callback
  // sets the flag; there is no time limit.
  svc.PlaySe("reward");
  while (!*done) co_yield nullptr;
}

