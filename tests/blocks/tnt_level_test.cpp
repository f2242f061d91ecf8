// A crate going off in a level being played on the whole main scene: the effect goes under the
// level's root, the enemy near it is thrown and the user's character, as near, is not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "engine/render/render_world.h"
#include "game/combat/block_behaviour.h"
#include "game/combat/blocks.h"
#include "game/combat/debris.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/flow/main_manager.h"
#include "game/level/level.h"

namespace fs = std::filesystem;

namespace {

TEST(TntInLevel, ThrowsTheEnemyNotTheUserAndLeavesItsEffectWithTheLevel) {
  const fs::path dir = fs::temp_directory_path() / ("tidefire-tnt-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories((dir / UserData::kPath).parent_path());
  std::ofstream(dir / UserData::kPath) << R"({"canSkipGdprCheck":true,"level":0})";
  {
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    o.seed = 3;
    engine::Engine eng(o);
    eng.Provide(std::make_shared<engine::PhysicsWorld>());
    engine::InputState::Install(eng);
    app::MainScene scene = app::BuildMainScene(eng);
    BlockBehaviour::InstallBlockContent(eng);
    Data* data = scene.main->data();
    auto frames = [&](const std::function<bool()>& done, int limit) {
      for (int i = 0; i < limit && !done(); ++i) eng.Frame(1.0f / 60);
      return done();
    };
    ASSERT_TRUE(frames([&] { return data->game.level.effectEnabled; }, 3000)) << "the level never started";
    LevelData& level = data->game.level;
    ASSERT_TRUE(level.currentLevel && level.player && !level.enemies.empty());
    Player* enemy = level.enemies.front().get();
    Player* user = level.player.get();
    ASSERT_TRUE(enemy && user && enemy->rigidbody() && user->rigidbody());
    engine::Transform* root = level.currentLevel->transform();

    // A crate floating just above the enemy, its radius reaching the user too, with no push on its
    // own pieces so that only the throw moves the characters.
    const engine::Vector3 at = enemy->rigidbody()->position() + engine::Vector3{0, 1.6f, 0};
    engine::GameObject* go = engine::CreatePrimitive(eng.scene(), engine::PrimitiveType::Cube, "Tnt");
    go->transform()->SetParent(root, true);
    go->transform()->set_position(at);
    go->transform()->set_localScale({0.6f, 0.6f, 0.6f});
    go->AddComponent<engine::BoxCollider>();
    go->AddComponent<engine::Rigidbody>()->set_isKinematic(true);
    engine::Ref<Tnt> tnt(go->AddComponent<Tnt>());
    BlockBehaviour::SetUpBlockBehaviour(*go);
    tnt->爆発力 = 0;
    tnt->爆発半径 = engine::Vector3::Distance(user->rigidbody()->position(), at) + 2;
    tnt->敵吹飛力 = {0, 100, 10};

    // A flying piece from above sets it off.
    engine::GameObject* piece = eng.scene().CreateGameObject("Piece");
    piece->transform()->set_position(at + engine::Vector3{0, 1.5f, 0});
    piece->AddComponent<engine::SphereCollider>()->set_radius(0.1f);
    auto* body = piece->AddComponent<engine::Rigidbody>();
    body->set_useGravity(false);
    body->set_velocity({0, -15, 0});
    piece->AddComponent<Debris>();

    auto effect = [&]() -> engine::GameObject* {
      for (engine::Transform* c : root->children())
        if (c->gameObject()->name() == "Explosion(Clone)") return c->gameObject();
      return nullptr;
    };
    float enemyBefore = 0, userBefore = 0;
    ASSERT_TRUE(frames(
        [&] {
          if (effect()) return true;
          enemyBefore = enemy->rigidbody()->velocity().y;
          userBefore = user->rigidbody()->velocity().y;
          return false;
        },
        120))
        << "the crate never exploded";
    EXPECT_TRUE(!tnt || tnt->_used) << "a crate that went off is spent (or already gone with its pieces)";
    EXPECT_NEAR(effect()->transform()->localScale().x, 0.4f, 1e-5f);
    EXPECT_LT(engine::Vector3::Distance(effect()->transform()->position(), at), 0.5f);
    // The hips of a character weigh a few kilograms: an impulse of 100 up lifts them fast.
    EXPECT_GT(enemy->rigidbody()->velocity().y - enemyBefore, 2.0f);
    EXPECT_LT(std::abs(user->rigidbody()->velocity().y - userBefore), 1.0f);
  }
  fs::remove_all(dir);
}

}  // namespace
