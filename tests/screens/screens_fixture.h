#pragma once
// A scene holding only the game screens (both layouts, the weapon list and the reward windows),
// with a save folder of its own, and helpers to step routines one frame at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/platform/input_state.h"
#include "engine/ui/event_system.h"
#include "game/data/data.h"
#include "game/flow/manual_coroutine.h"
#include "game/input/bd_button.h"
#include "game/ui/effect_manager.h"
#include "game/ui/game_screen_builder.h"
#include "game/ui/game_ui_manager.h"

class ScreensTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("tidefire-screens-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    Close();
    std::filesystem::remove_all(dir);
  }
  // A fresh engine on the same save folder, with the screens built and initialised.
  void Launch(const std::string& record = R"({"canSkipGdprCheck":true})") {
    Close();
    if (!record.empty()) {
      std::filesystem::create_directories((dir / UserData::kPath).parent_path());
      if (!std::filesystem::exists(dir / UserData::kPath)) std::ofstream(dir / UserData::kPath) << record;
    }
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    eng = std::make_unique<engine::Engine>(o);
    engine::InputState::Install(*eng);
    data = std::make_unique<Data>();
    data->user.testSlimUi = slimUi;  // a fixed switch, not read from the save
    engine::Scene& scene = eng->scene();
    engine::GameObject* root = scene.CreateGameObject("Screens");
    ui = root->AddComponent<GameUiManager>();
    effect = scene.CreateGameObject("EffectManager", root->transform())->AddComponent<EffectManager>();
    screen = BuildGameScreens(scene, root, *ui, *effect, nullptr);
    effect->services.playSe = [this](std::string_view name) { sounds.emplace_back(name); };
    ui->Initialize(*data);
    effect->Initialize();
    ui->StartGame(*data);
    ui->StartLevel(*data);
    eng->Frame(kDt);
  }
  void Close() {
    data.reset();
    eng.reset();
    ui = nullptr;
    screen = {};
    effect = nullptr;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(kDt);
  }
  static void Click(engine::Component* button) {
    engine::PointerEventData e;
    dynamic_cast<engine::IPointerClickHandler*>(button)->OnPointerClick(e);
  }
  // Steps `co` once per frame until it ends; returns the number of frames it stayed suspended.
  int RunToEnd(ManualCoroutine& co, int limit = 5000) {
    int frames = 0;
    while (co.MoveNext()) {
      eng->Frame(kDt);
      if (++frames > limit) break;
    }
    return frames;
  }
  static bool Shown(const engine::Object* o) {
    auto* c = dynamic_cast<const engine::Component*>(o);
    return c && c->gameObject()->activeInHierarchy();
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<Data> data;
  GameUiManager* ui = nullptr;
  GameUiManager::Links screen;  // both layouts, as built
  EffectManager* effect = nullptr;
  std::vector<std::string> sounds;
  bool slimUi = true;
};
