// A steady frame of drawing allocates nothing: meshes, lines, sprites, particles, the interface
// list and input all reuse their storage.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/app_host.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/ui_draw_list.h"

#include "tests/common/allocation_counter.h"

using namespace engine;

namespace {

// Builds a headless scene with meshes, a line, a sprite and a looping particle system, runs thirty
// warm-up frames, then counts heap allocations over ten more and expects none. The counter is
// first tried on a known pair of allocations, so a zero cannot come from a counter that sees
// nothing. Each frame refills the interface list and injects a mouse button change before the host
// runs, which puts those paths under the count too. The closing checks on meshes and particles
// show that there was something to draw.
TEST(SteadyFrameTest, DrawingAFrameAllocatesNothing) {
  Engine engine;
  AppHostOptions o;
  o.headless = true;
  auto host = AppHost::Create(engine, o);
  Scene& scene = engine.scene();
  GameObject* cam = scene.CreateGameObject("cam");
  cam->set_tag("MainCamera");
  cam->AddComponent<Camera>();
  cam->transform()->set_position({0, 3, -10});
  GameObject* sun = scene.CreateGameObject("sun");
  sun->AddComponent<Light>();
  sun->transform()->set_eulerAngles({50, 0, 0});
  for (int i = 0; i < 50; ++i) {
    GameObject* b = CreatePrimitive(scene, i % 2 ? PrimitiveType::BevelledCube : PrimitiveType::Sphere);
    // Ten columns and five rows: i / 10 is an integer division, so i = 23 lands at x = -2, z = 2.
    b->transform()->set_position({static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10)});
  }
  auto* line = scene.CreateGameObject("line")->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  auto* sprite = scene.CreateGameObject("sprite")->AddComponent<SpriteRenderer>();
  sprite->set_sprite(Sprite::Create(std::make_shared<Texture2D>(8, 8)));
  auto* spray = scene.CreateGameObject("spray")->AddComponent<ParticleSystem>();
  spray->looping = true;
  spray->rateOverTime = 100;
  UiDrawList* ui = engine.Get<UiDrawList>();
  InputState& input = host->input();
  auto frame = [&](int i) {
    ui->Clear();
    for (int q = 0; q < 20; ++q) ui->Add({0, 0, 10, 10, 0, 0, 1, 1, 1, 1, 1, 1, nullptr});
    // Even frames press and odd frames release, so the ten measured frames hold five of each.
    input.InjectMouseButton(0, i % 2 == 0, {10, 10});
    host->RunFrame();
  };
  for (int i = 0; i < 30; ++i) frame(i);  // warm up: storage grows to its steady size
  // The counter sees allocations.
  g_allocations = 0;
  g_counting = true;
  // Two allocations are expected: the vector object and its buffer of 16 ints. The volatile
  // pointer keeps the compiler from dropping the pair as unused.
  std::vector<int>* volatile probe = new std::vector<int>(16);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 2);
  delete probe;
  g_allocations = 0;
  g_counting = true;
  for (int i = 30; i < 40; ++i) frame(i);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(host->renderer().stats().meshes, 0);
  EXPECT_GT(spray->particleCount(), 0);
}

}  // namespace
