// Particle bursts: play on activation, colour and size over life, end by themselves.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/app_host.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"

using namespace engine;

namespace {

TEST(ParticleTest, BurstPlaysEachTimeItsObjectIsActivated) {
  EngineOptions eo;
  eo.seeded = true;
  eo.seed = 7;
  Engine engine(eo);
  AppHostOptions o;
  o.headless = true;
  o.headlessDeltaTime = 0.1f;
  auto host = AppHost::Create(engine, o);
  GameObject* cam = engine.scene().CreateGameObject("cam");
  cam->AddComponent<Camera>();
  cam->transform()->set_position({0, 0, -5});
  GameObject* go = engine.scene().CreateGameObject("splash");
  go->SetActive(false);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->bursts = {{0.0f, 12}, {0.25f, 5}};
  ps->minLifetime = ps->maxLifetime = 1.0f;
  ps->minSize = ps->maxSize = 0.5f;
  ps->startColorA = ps->startColorB = {1, 0, 0, 1};
  ps->colorOverLifetimeStart = {1, 1, 1, 1};
  ps->colorOverLifetimeEnd = {0, 1, 1, 0};
  ps->sizeOverLifetimeStart = 1.0f;
  ps->sizeOverLifetimeEnd = 3.0f;
  ps->duration = 0.5f;
  EXPECT_EQ(ps->particleCount(), 0);

  go->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 12);  // the first burst shows on the frame it starts
  host->RunFrame();                    // t = 0.1
  host->RunFrame();                    // 0.2
  EXPECT_EQ(ps->particleCount(), 12);
  host->RunFrame();  // 0.3: second burst
  EXPECT_EQ(ps->particleCount(), 17);
  EXPECT_EQ(host->renderer().stats().triangles, 2 * 17);  // one camera-facing quad each
  const Particle& p = ps->particles()[0];
  const float life = p.age / p.lifetime;
  EXPECT_NEAR(ps->CurrentSize(p), 0.5f * (1 + 2 * life), 1e-4f);
  Color c = ps->CurrentColor(p);
  EXPECT_NEAR(c.r, 1 - life, 1e-4f);
  EXPECT_NEAR(c.g, 0, 1e-4f);
  EXPECT_NEAR(c.a, 1 - life, 1e-4f);

  for (int i = 0; i < 12; ++i) host->RunFrame();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());

  // Shown again (as an effect pool does), it plays from the start.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(ps->particleCount(), 12);
}

}  // namespace
