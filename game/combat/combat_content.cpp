/*
 * Builds the fighting content as inactive template objects and materials and registers them by
 * name with the engine's resources. InstallCombatContent drives it all, and its order matters:
 * skins are registered before the player's material is loaded back by name, and the hit effect is
 * built before the bullet that refers to it. Guns follow, then a player, an enemy and a boss for
 * each entry of the JSON file, with built-in values filling whatever the file leaves out. The
 * finished character sets go to the PlayerManager last.
 */
#include "game/combat/combat_content.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/line_renderer.h"
#include "game/combat/blood_effect.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_tracer.h"
#include "game/combat/fighter_body.h"
#include "game/combat/gun_base.h"
#include "game/combat/gun_shape.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/constant.h"
#include "game/effects/effect_recipes.h"
#include "game/effects/effect_return.h"

namespace {

constexpr int kFighterSolverIterations = 30;

using engine::Color;
using engine::GameObject;
using engine::Vector3;

// ---- skins ----

using Pattern = bool (*)(int x, int y);

// The two colours live in the texture and the material itself stays white. The side of 64 is a
// multiple of the 16-pixel cell used by the dots and diamonds, so those patterns meet without a
// seam where the texture repeats.
std::shared_ptr<engine::Material> PatternMaterial(Color base, Color mark, Pattern pattern) {
  constexpr int n = 64;
  auto tex = std::make_shared<engine::Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) tex->SetPixel(x, y, pattern(x, y) ? mark : base);
  tex->Apply();
  auto m = engine::Material::Create(Color::white());
  m->set_mainTexture(tex);
  return m;
}

bool Plain(int, int) { return false; }
// Each 16×16 cell holds one disc around its centre (8, 8), with a radius of about 3.4 pixels:
// three pixels sideways gives 9 and is marked, four gives 16 and is not.
bool Dots(int x, int y) {
  const int dx = x % 16 - 8, dy = y % 16 - 8;
  return dx * dx + dy * dy < 12;
}
bool Diamonds(int x, int y) { return (std::abs(x % 16 - 8) + std::abs(y % 16 - 8)) < 4; }
// Bands repeat every 16 rows, are shifted by a wave between -5 and 5, and switch between 3 and 4
// rows thick every 7 columns. Adding 64 keeps the left side of % positive: at y = 0 with a wave of
// -4 it gives 60 % 16 = 12, outside the band, where a plain -4 would pass the test and be marked.
bool Tiger(int x, int y) {
  const float wave = std::sin(static_cast<float>(x) * 0.3f) * 3.0f + std::sin(static_cast<float>(x) * 0.11f) * 2.0f;
  const int band = (y + static_cast<int>(wave) + 64) % 16;
  return band < 3 + (x / 7) % 2;
}
bool Stripes(int, int y) { return y % 16 < 6; }

void RegisterSkins(engine::Resources& res) {
  const auto& names = Constant::Shared().skinNames;
  const Color blue(0.22f, 0.48f, 0.95f), white(0.95f, 0.97f, 1.0f), navy(0.08f, 0.12f, 0.35f);
  const Pattern patterns[] = {Plain, Dots, Diamonds, Tiger, Stripes};
  const Color marks[] = {blue, white, Color(0.45f, 0.85f, 1.0f), navy, white};
  const Color bases[] = {blue, blue, blue, Color(0.3f, 0.62f, 0.98f), blue};
  // Names, patterns and colours are paired by index, so reordering the names changes which look
  // each gets. Names past the fifth get no material here, and fewer than five simply end the loop
  // early.
  for (size_t i = 0; i < names.size() && i < 5; ++i)
    res.Register<engine::Material>("PlayerSkin/" + names[i], PatternMaterial(bases[i], marks[i], patterns[i]));
}

// ---- effects ----

GameObject* Template(engine::Scene& scene, const char* name) {
  GameObject* go = scene.CreateGameObject(name);
  // Switched off before the callers add their components, so that the template itself does not
  // take part in the scene.
  go->SetActive(false);
  return go;
}

GameObject* HitEffect(engine::Scene& scene) {
  GameObject* fx = Template(scene, "HitEffect");
  EffectRecipes::AddBulletHit(scene, *fx);
  return fx;
}

GameObject* Bloods(engine::Scene& scene) {
  GameObject* go = Template(scene, "Bloods");
  auto* blood = go->AddComponent<BloodEffect>();
  const Color colours[3][2] = {{Color(0.3f, 0.55f, 1), Color(0.08f, 0.2f, 0.75f)},
                               {Color(0.95f, 0.12f, 0.1f), Color(0.55f, 0.02f, 0.05f)},
                               {Color(0.75f, 0.3f, 0.95f), Color(0.4f, 0.05f, 0.6f)}};
  // Row i of the colours, name i and child i belong together, and BloodEffect receives the
  // children in this order. Change all of them in step.
  const char* names[3] = {"Blue", "Red", "Purple"};
  std::vector<engine::Ref<GameObject>> effects;
  for (int i = 0; i < 3; ++i) {
    GameObject* child = scene.CreateGameObject(names[i], go->transform());
    EffectRecipes::AddBlood(scene, *child, colours[i][0], colours[i][1]);
    effects.emplace_back(child);
  }
  blood->Setup(std::move(effects));
  go->AddComponent<EffectReturn>()->minimumLifetime = 0.2f;  // the whole burst goes back at once
  return go;
}

// Each call makes a new material, so changing the one on the bullet's streak leaves the one on the
// lingering tracer alone.
std::shared_ptr<engine::Material> Glow() {
  auto glow = engine::Material::Create(Color::white(), engine::ShaderKind::Unlit);
  glow->set_renderMode(engine::RenderMode::Additive);
  return glow;
}

// The way a bullet flew, left drawn for a moment after its hit.
GameObject* TracerTemplate(engine::Scene& scene) {
  GameObject* go = Template(scene, "Tracer");
  auto* line = go->AddComponent<engine::LineRenderer>();
  // Point 0 is the hit and point 1 the muzzle, as TracerFade::Show sets them, so the line is
  // widest at the hit. No colours are set here because Show writes both before the line is seen.
  line->set_positionCount(2);
  line->set_startWidth(0.14f);
  line->set_endWidth(0.04f);
  line->set_sharedMaterial(Glow());
  go->AddComponent<TracerFade>()->Setup(line);
  return go;
}

GameObject* BulletTemplate(engine::Scene& scene, GameObject* hitfx) {
  GameObject* go = engine::CreatePrimitive(scene, engine::PrimitiveType::Sphere, "Bullet");
  go->SetActive(false);
  go->transform()->set_localScale({0.12f, 0.12f, 0.12f});
  go->set_layer(Constant::Shared().playerBulletLayer);
  // The radius is in local units: at the scale of 0.12 it comes to 0.06, matching the visible
  // sphere.
  go->AddComponent<engine::SphereCollider>()->set_radius(0.5f);
  auto* rb = go->AddComponent<engine::Rigidbody>();
  // The launch is an impulse, so this mass sets the speed: a shootPower of 5 gives 5 / 0.05 = 100
  // m/s. At such speeds the bullet covers many times its own width in a step, which is why its
  // collision is continuous.
  rb->set_mass(0.05f);
  rb->set_collisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
  auto* renderer = go->GetComponent<engine::MeshRenderer>();
  renderer->set_sharedMaterial(engine::Material::Create(Color(1.0f, 0.85f, 0.2f), engine::ShaderKind::Unlit));
  // The streak behind it: its own object, so that its line is drawn unscaled.
  GameObject* streak = scene.CreateGameObject("Tracer", go->transform());
  auto* line = streak->AddComponent<engine::LineRenderer>();
  line->set_positionCount(2);
  line->set_startWidth(0.14f);
  line->set_endWidth(0.03f);
  line->set_startColor(Color(1.0f, 0.95f, 0.6f, 1.0f));
  line->set_endColor(Color(1.0f, 0.6f, 0.15f, 0.0f));
  line->set_sharedMaterial(Glow());
  go->AddComponent<BulletTracer>()->Setup(line);
  go->AddComponent<Bullet>()->Setup(
      {.rigidbody = rb,
       .hitfx = hitfx,
       .renderer = renderer,
       .enemyBulletMaterial = engine::Material::Create(Color(1.0f, 0.25f, 0.2f), engine::ShaderKind::Unlit)});
  return go;
}

// ---- guns ----

void Part(engine::Scene& scene, GameObject* parent, Vector3 pos, Vector3 size, const std::shared_ptr<engine::Material>& m) {
  GameObject* p = engine::CreatePrimitive(scene, engine::PrimitiveType::Cube, "Part");
  // Parented first, so that the position and size written next are relative to the gun's model and
  // turn with it.
  p->transform()->SetParent(parent->transform(), false);
  p->transform()->set_localPosition(pos);
  p->transform()->set_localScale(size);
  p->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(m);
}

// The component class and the GunType are given separately: the first decides behaviour, the
// second the shape, the muzzle position and the furniture colour. They must name the same gun.
// Shooting values are left to the caller.
template <class Gun>
GameObject* GunTemplate(engine::Scene& scene, const char* name, GunType type) {
  GameObject* go = Template(scene, name);
  auto* gun = go->AddComponent<Gun>();
  // The model looks along the hand's aim once the hand's rotation offset and the gun's own local
  // rotation are applied (the defaults of Player).
  const Player defaults;
  GameObject* model = scene.CreateGameObject("Model", go->transform());
  // With the hand's offset O and the gun's rotation G, the model gets the inverse of O·G, so that
  // O·G times the model's rotation is the identity. The order of the product matters, since
  // rotations do not commute. A Player given other values than the defaults would hold the gun at
  // an angle.
  model->transform()->set_localRotation(
      engine::Quaternion::Inverse(engine::Quaternion::Euler(defaults.gunRotationOffset()) * defaults.gunRotation()));
  auto dark = engine::Material::Create(Color(0.13f, 0.13f, 0.15f));
  auto furniture = engine::Material::Create(type == GunType::ShotGun ? Color(0.5f, 0.3f, 0.16f) : Color(0.42f, 0.43f, 0.47f));
  for (const GunPart& part : GunShape(type)) Part(scene, model, part.center, part.size, part.dark ? dark : furniture);
  // A child of the model rather than of the gun's root, so it shares the correcting rotation above
  // and GunMuzzle can use the same coordinates as the parts. The flash is attached to this object
  // too, which keeps it at the point the gun uses as its muzzle.
  GameObject* muzzle = scene.CreateGameObject("Muzzle", model->transform());
  muzzle->transform()->set_localPosition(GunMuzzle(type));
  gun->muzzleTransform = muzzle->transform();
  gun->shootFX = EffectRecipes::AddMuzzleFlash(scene, *muzzle);
  return go;
}

// ---- characters ----

struct CharacterSpec {
  // These initial values are the player's. The enemy and the boss are given as positional lists in
  // InstallCombatContent, so the order of the fields here must match those lists.
  float size = 1, massScale = 0.4f, spring = 2000, damper = 40;
  EffectType blood = EffectType::Blue;
  BalanceSettings balance;
};

// The match is exact and case-sensitive, and any other text gives Blue, even for an enemy whose
// default is Red.
EffectType BloodOf(const std::string& s) {
  if (s == "Red") return EffectType::Red;
  if (s == "Purple") return EffectType::Purple;
  return EffectType::Blue;
}

// `d` comes in holding the defaults and is overwritten key by key, so a file needs to name just
// what differs: an enemy with size 1.2 alone keeps its mass scale of 0.4 and its red blood. A
// missing section arrives as null and returns the defaults whole.
CharacterSpec ReadSpec(const nlohmann::json& j, CharacterSpec d) {
  if (!j.is_object()) return d;
  d.size = j.value("size", d.size);
  d.massScale = j.value("massScale", d.massScale);
  d.spring = j.value("spring", d.spring);
  d.damper = j.value("damper", d.damper);
  if (j.contains("blood")) d.blood = BloodOf(j["blood"].get<std::string>());
  // An absent balance section becomes an empty object, which leaves every balance value as it was;
  // a section of another type is skipped.
  const nlohmann::json b = j.value("balance", nlohmann::json::object());
  if (b.is_object()) {
    BalanceSettings& s = d.balance;
    s.uprightSpring = b.value("uprightSpring", s.uprightSpring);
    s.uprightDamper = b.value("uprightDamper", s.uprightDamper);
    s.soleSpring = b.value("soleSpring", s.soleSpring);
    s.soleDamper = b.value("soleDamper", s.soleDamper);
    s.poise = b.value("poise", s.poise);
    s.wear = b.value("wear", s.wear);
    s.lostDrive = b.value("lostDrive", s.lostDrive);
    s.recoverDelay = b.value("recoverDelay", s.recoverDelay);
    s.staggerDrive = b.value("staggerDrive", s.staggerDrive);
    s.recoverRate = b.value("recoverRate", s.recoverRate);
    s.fallAngle = b.value("fallAngle", s.fallAngle);
  }
  return d;
}

GameObject* CharacterTemplate(engine::Scene& scene, const std::string& name, const CharacterSpec& spec, bool enemy,
                              const std::shared_ptr<engine::Material>& skin) {
  GameObject* go = scene.CreateGameObject(name);
  go->SetActive(false);
  auto* player = go->AddComponent<Player>();
  // PlayerSide marks the user's own fighter, so enemies and bosses go without it.
  if (!enemy) go->AddComponent<PlayerSide>();
  FighterBodyOptions o;
  o.size = spec.size;
  o.massScale = spec.massScale;
  o.spring = spec.spring;
  o.damper = spec.damper;
  o.balance = spec.balance;
  o.skin = skin;
  FighterBody body = BuildFighterBody(go, o);
  GameObject* aim = scene.CreateGameObject("Aim", go->transform());
  // The height grows with the fighter while the distance stays 5: a boss of size 1.3 has its aim
  // at 1.82, a fighter of size 1 at 1.4.
  aim->transform()->set_localPosition({0, 1.4f * spec.size, 5});
  player->Setup({.animation = body.body,
                 .animationSource = body.source,
                 .aimTransform = aim->transform(),
                 .isEnemy = enemy,
                 .bloodEffectType = spec.blood});
  return go;
}

// A copy of a fighter's looks alone: the objects of its body with their poses and the meshes named
// "Skin", without bodies, joints, the animation source or the gun. The skin reward shows it.
void CopyLooks(engine::Scene& scene, const engine::Transform& from, engine::Transform* to) {
  for (const engine::Transform* child : from.children()) {
    const GameObject* src = child->gameObject();
    // Skipping happens before the recursion, so everything below a skipped object is left out as
    // well. Objects without a mesh are still copied as empty nodes, because the local poses of
    // their children depend on them.
    if (src->name() == "AnimationSource" || src->name() == "Aim" || src->GetComponent<GunBase>()) continue;
    GameObject* copy = scene.CreateGameObject(src->name(), to);
    copy->transform()->set_localPosition(child->localPosition());
    copy->transform()->set_localRotation(child->localRotation());
    copy->transform()->set_localScale(child->localScale());
    if (const auto* filter = src->GetComponent<engine::MeshFilter>())
      if (const auto* renderer = src->GetComponent<engine::MeshRenderer>()) {
        copy->AddComponent<engine::MeshFilter>()->set_sharedMesh(filter->sharedMesh());
        copy->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(renderer->sharedMaterial());
      }
    CopyLooks(scene, *child, copy->transform());
  }
}

GameObject* SkinBodyTemplate(engine::Scene& scene, const GameObject& fighter) {
  GameObject* go = Template(scene, "PlayerSkinBody");
  // Copying starts at the fighter's children; the root's own pose and components are not carried
  // over.
  CopyLooks(scene, *fighter.transform(), go->transform());
  return go;
}

}  // namespace

void InstallCombatContent(engine::Engine& e, PlayerManager& manager, const std::filesystem::path& charactersFile) {
  engine::Scene& scene = e.scene();
  engine::Resources& res = e.resources();
  // Without a physics world the content is still built and just these settings are skipped. The
  // iteration count is raised but not lowered: 10 becomes 30, while 40 stays 40.
  if (auto* world = e.Get<engine::PhysicsWorld>()) {
    const int bullets = Constant::Shared().playerBulletLayer;
    world->IgnoreLayerCollision(bullets, bullets);  // bullets never meet each other
    // A fighter is a chain of sixteen driven bones standing on its soles, on a tower of blocks a
    // tenth of its weight: at the solver's default ten passes the chain settles short of its
    // drives' pose (several degrees at every knee, hip and ankle, enough to topple it) and a tower
    // of four blocks under a fighter creeps apart within two minutes; at thirty neither happens.
    world->set_solverIterations(std::max(world->solverIterations(), kFighterSolverIterations));
    // A fighter weighs many times the blocks it stands on, and its animation never stops moving it:
    // without held friction the blocks under it creep a centimetre a second.
    world->set_frictionAnchors(true);
  }
  RegisterSkins(res);
  GameObject* hitfx = HitEffect(scene);
  res.RegisterTemplate("Effects/Hit", hitfx);
  res.RegisterTemplate("Effects/Bloods", Bloods(scene));
  res.RegisterTemplate("Effects/Tracer", TracerTemplate(scene));
  res.RegisterTemplate("Bullet", BulletTemplate(scene, hitfx));

  GameObject* hand = GunTemplate<HandGun>(scene, "HandGun", GunType::HandGun);
  // The values are written on the template through the GunBase part of the concrete gun. Fields
  // not named here, such as this gun's bulletCount, keep the defaults of their class.
  auto* hg = hand->GetComponent<GunBase>();
  hg->shootAnimationY = 2.0f, hg->shootInterval = {2.0f, 4.0f}, hg->aimRange = {0.3f, 0.3f, 0.3f};
  res.RegisterTemplate("Guns/HandGun", hand);
  GameObject* machine = GunTemplate<MachineGun>(scene, "MachineGun", GunType::MachineGun);
  auto* mg = machine->GetComponent<GunBase>();
  mg->shootAnimationY = 0.8f, mg->shootInterval = {3.0f, 5.0f}, mg->bulletCount = {3, 5};
  mg->bulletInterval = {0.1f, 0.12f}, mg->aimRange = {0.35f, 0.35f, 0.35f};
  res.RegisterTemplate("Guns/MachineGun", machine);
  GameObject* shot = GunTemplate<ShotGun>(scene, "ShotGun", GunType::ShotGun);
  auto* sg = shot->GetComponent<GunBase>();
  sg->shootAnimationY = 3.0f, sg->shootInterval = {3.0f, 5.0f};
  res.RegisterTemplate("Guns/ShotGun", shot);

  // Characters, per constant of the data file.
  std::filesystem::path file = charactersFile.empty() ? res.assetsDir / "characters.json" : charactersFile;
  nlohmann::json doc;
  // A file that cannot be opened throws on purpose, so that it ends in the same handler as a parse
  // error. Both leave an empty object, from which the lookups below take their defaults.
  try {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open the file");
    doc = nlohmann::json::parse(in);
  } catch (const std::exception& ex) {
    engine::Log::Warning("[InstallCombatContent] {}: {}; using the built-in characters", file.string(), ex.what());
    doc = nlohmann::json::object();
  }
  nlohmann::json list = doc.value("constants", nlohmann::json::array());
  // A missing, empty or non-array list becomes one entry with nothing but a name, so one complete
  // set is still built. Its name equals the fallback for the active constant at the end.
  if (!list.is_array() || list.empty()) list = nlohmann::json::array({nlohmann::json{{"名前", "Default"}}});
  auto enemySkin = PatternMaterial(Color(0.9f, 0.25f, 0.2f), Color(0.7f, 0.12f, 0.1f), Stripes);
  auto bossSkin = PatternMaterial(Color(0.55f, 0.12f, 0.15f), Color(0.2f, 0.05f, 0.05f), Tiger);
  // Needs at least one skin name. The user's fighters start with the first skin, while the enemy
  // and boss materials are made here and shared by all constants.
  auto userSkin = res.Load<engine::Material>("PlayerSkin/" + Constant::Shared().skinNames.front());
  std::vector<PlayerManager::Constant> sets;
  for (const nlohmann::json& c : list) {
    PlayerManager::Constant k;
    k.名前 = c.value("名前", std::string("Default"));
    k.落下アニメ = c.value("落下アニメ", true);
    k.落下しきい値 = c.value("落下しきい値", 4.0f);
    CharacterSpec userSpec = ReadSpec(c.value("player", nlohmann::json()), {});
    CharacterSpec enemySpec = ReadSpec(c.value("enemy", nlohmann::json()), {1, 0.4f, 2000, 40, EffectType::Red, {}});
    CharacterSpec bossSpec = ReadSpec(c.value("boss", nlohmann::json()), {1.3f, 0.8f, 2000, 40, EffectType::Purple, {}});
    // The constant's name is part of the key, as in "Characters/Default/Enemy", so names must
    // differ for the sets to stay apart.
    const std::string base = "Characters/" + k.名前 + "/";
    GameObject* u = CharacterTemplate(scene, "Player", userSpec, false, userSkin);
    GameObject* en = CharacterTemplate(scene, "Enemy", enemySpec, true, enemySkin);
    GameObject* bo = CharacterTemplate(scene, "Boss", bossSpec, true, bossSkin);
    res.RegisterTemplate(base + "Player", u);
    res.RegisterTemplate(base + "Enemy", en);
    res.RegisterTemplate(base + "Boss", bo);
    // `sets` is empty just in the first pass, so the skin body is taken from the first constant's
    // player. This has to stay ahead of the push_back below.
    if (sets.empty()) res.RegisterTemplate("PlayerSkin/PlayerSkinBody", SkinBodyTemplate(scene, *u));
    k.playerPrefab = u;
    k.enemyPrefab = en;
    k.enemyBossPrefab = bo;
    sets.push_back(std::move(k));
  }
  manager.SetConstants(std::move(sets), doc.value("constantName", std::string("Default")));
}
