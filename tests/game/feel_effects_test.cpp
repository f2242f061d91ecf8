// The game's feel: effects that go back to their pools however many are shown, particle draws
// kept apart from the game's random generator, and a camera shake that moves only the drawn view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "game/camera/camera_shake.h"
#include "game/effects/effect_pools.h"
#include "game/effects/effect_recipes.h"
#include "game/effects/particle_manager.h"
#include "game/effects/shake_requests.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class FeelTest : public ::testing::Test {
 protected:
  FeelTest() {
    engine::EngineOptions o;
    o.seeded = true;
    o.seed = 11;
    eng = std::make_unique<engine::Engine>(o);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(kFrame);
  }
  engine::Scene& scene() { return eng->scene(); }
  std::unique_ptr<engine::Engine> eng;
};

struct Recipe {
  const char* name;
  std::function<void(engine::Scene&, engine::GameObject&)> add;
};

// A pool handing out one effect every half second for 40 s holds only as many copies as are
// playing at once (the explosion's smoke, the longest, lives 2.3 s), for the pools the scene sets
// up (a ParticleManager) and those code shows from a template (EffectPools): a copy that never
// went back would leave one more each time.
TEST_F(FeelTest, EveryEffectGoesBackToItsPoolOncePlayedOut) {
  const std::vector<Recipe> recipes = {
      {"splash", [](engine::Scene& s, engine::GameObject& g) { EffectRecipes::AddSplash(s, g, 1); }},
      {"shark bite", [](engine::Scene& s, engine::GameObject& g) { EffectRecipes::AddSharkBite(s, g); }},
      {"bullet hit", [](engine::Scene& s, engine::GameObject& g) { EffectRecipes::AddBulletHit(s, g); }},
      {"explosion", [](engine::Scene& s, engine::GameObject& g) { EffectRecipes::AddExplosion(s, g); }},
  };
  for (const Recipe& recipe : recipes) {
    SCOPED_TRACE(recipe.name);
    engine::GameObject* holder = scene().CreateGameObject("pool");
    auto* pool = holder->AddComponent<ParticleManager>();
    engine::GameObject* tmpl = scene().CreateGameObject("Effect", holder->transform());
    tmpl->SetActive(false);
    recipe.add(scene(), *tmpl);
    pool->Setup(tmpl);
    engine::GameObject* shownTmpl = scene().CreateGameObject("Shown");
    shownTmpl->SetActive(false);
    recipe.add(scene(), *shownTmpl);
    EffectPools& pools = EffectPools::Of(*eng);
    const int before = pools.copies();

    int mostPooled = 0, mostShown = 0;
    for (int i = 0; i < 80; ++i) {
      pool->Get()->transform()->set_position({static_cast<float>(i % 7), 0.1f, 0});
      pools.Play(*shownTmpl, {0, 1, static_cast<float>(i % 5)});
      Frames(30);
      mostPooled = std::max(mostPooled, holder->transform()->childCount() - 1);
      mostShown = std::max(mostShown, pools.copies() - before);
    }
    EXPECT_LE(mostPooled, 6) << "copies of the scene's pool";
    EXPECT_LE(mostShown, 6) << "copies of the template's pool";
    Frames(300);
    for (engine::Transform* c : holder->transform()->children())
      EXPECT_FALSE(c->gameObject()->activeSelf()) << "every copy hidden once played out";
    scene().DestroyImmediate(holder);
    scene().DestroyImmediate(shownTmpl);
  }
}

// Effects draw from their own generator: however many particles are emitted, the shared
// generator's next values are those of a generator with the same seed that nothing drew from.
TEST_F(FeelTest, ParticlesNeverDrawFromTheSharedGenerator) {
  engine::GameObject* fx = scene().CreateGameObject("fx");
  fx->SetActive(false);
  EffectRecipes::AddExplosion(scene(), *fx);
  for (int i = 0; i < 5; ++i) {
    fx->SetActive(true);
    Frames(30);
    fx->SetActive(false);
  }
  engine::Random untouched;
  untouched.Seed(11);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(eng->random().value(), untouched.value()) << "draw " << i;
}

// An effect copy handed out and then placed in the same frame (as the pools' callers do) shows its
// burst where it was placed, turned as it was turned.
TEST_F(FeelTest, BurstFollowsACopyPlacedInTheFrameItStarted) {
  engine::GameObject* go = scene().CreateGameObject("fx");
  go->SetActive(false);
  auto* ps = go->AddComponent<engine::ParticleSystem>();
  ps->bursts = {{0, 20}};
  ps->shape = engine::ParticleShape::Cone;
  ps->coneAngle = 1;
  ps->shapeRadius = 0;
  ps->minSpeed = ps->maxSpeed = 5;
  ps->minLifetime = ps->maxLifetime = 1;
  go->SetActive(true);  // bursts at the origin, towards +z
  go->transform()->SetPositionAndRotation({10, 2, 0}, engine::Quaternion::Euler(-90, 0, 0));
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 20);
  for (int i = 0; i < ps->particleCount(); ++i) {
    const engine::Particle& p = ps->particles()[i];
    EXPECT_NEAR(p.position.x, 10, 0.05f);
    EXPECT_GT(p.velocity.y, 4.9f) << "leaving along the turned forward axis (up)";
  }
}

// A shake moves the drawn view only: the transform, rays through the screen and the time scale
// stay as they were; the strongest request of a moment sets the shake, and it fades in unscaled
// time, paused game or not.
TEST_F(FeelTest, ShakeMovesOnlyTheDrawnViewAndFadesInUnscaledTime) {
  engine::GameObject* camObj = scene().CreateGameObject("cam");
  auto* cam = camObj->AddComponent<engine::Camera>();
  camObj->AddComponent<CameraShake>();
  camObj->transform()->SetPositionAndRotation({0, 7, -16}, engine::Quaternion::Euler(20, 0, 0));
  const engine::Ray before = cam->ScreenPointToRay({270, 480, 0});
  eng->time().set_timeScale(0);  // a paused game (a menu is open)

  ShakeRequests& shake = ShakeRequests::Of(*eng);
  shake.Add(ShakeRequests::kEnemyHit);
  shake.Add(ShakeRequests::kExplosion);
  shake.Add(ShakeRequests::kEnemyHit);
  EXPECT_FLOAT_EQ(shake.strength(), ShakeRequests::kExplosion) << "the strongest, not the sum";

  float most = 0;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    const engine::Vector3 drawn = cam->drawnCameraToWorldMatrix().MultiplyPoint(engine::Vector3::zero());
    most = std::max(most, engine::Vector3::Distance(drawn, camObj->transform()->position()));
  }
  EXPECT_GT(most, 0.05f) << "the view visibly shakes";
  EXPECT_EQ(camObj->transform()->position(), (engine::Vector3{0, 7, -16}));
  const engine::Ray during = cam->ScreenPointToRay({270, 480, 0});
  EXPECT_EQ(during.origin, before.origin);
  EXPECT_EQ(during.direction, before.direction);
  EXPECT_EQ(eng->time().timeScale(), 0.0f);

  Frames(60);  // one unscaled second
  EXPECT_EQ(shake.strength(), 0.0f);
  EXPECT_EQ(cam->shakeOffset(), engine::Vector3::zero());
  EXPECT_EQ(cam->shakeRoll(), 0.0f);
}

}  // namespace
