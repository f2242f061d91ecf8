// The loading screen on the start-up cover: its gauge counts the stages that have passed, the calm
// loop plays while it shows and the play loop takes over when the cover goes.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/support/loading_logo.h"
#include "game/support/loading_screen.h"
#include "game/support/music.h"
#include "game/support/sound_manager.h"

namespace {

TEST(LoadingScreen, CountsStagesAndHandsTheMusicOverWhenTheCoverGoes) {
  engine::EngineOptions o;
  o.seeded = true;
  engine::Engine e(o);
  engine::AudioSystem::Install(e, engine::AudioBackend::Null);
  engine::LogCapture quiet;  // the clips are not in this test's folders
  auto* sound = e.scene().CreateGameObject("Sound")->AddComponent<Tessel::SoundManager>();
  sound->Initialize();

  engine::GameObject* cover = e.scene().CreateGameObject("Cover");
  cover->SetActive(false);
  auto* logo = cover->AddComponent<Tessel::LoadingLogo>();
  auto* screen = cover->AddComponent<Tessel::LoadingScreen>();
  screen->logo = logo;
  screen->sound = sound;
  bool sdkReady = false, sceneBuilt = false;
  screen->stages.value = {[&] { return sdkReady; }, [&] { return sceneBuilt; }};

  cover->SetActive(true);
  EXPECT_EQ(logo->stepCount, 3);
  EXPECT_EQ(logo->step, 1);  // the showing itself
  EXPECT_EQ(sound->BgmName(), GameMusic::kCalm);
  sceneBuilt = true;  // out of order: counts only once the stage before it has passed
  e.Frame(0.1f);
  EXPECT_EQ(screen->stagesPassed(), 0);
  sdkReady = true;
  e.Frame(0.1f);
  EXPECT_EQ(screen->stagesPassed(), 2);
  EXPECT_EQ(logo->step, 3);

  cover->SetActive(false);
  EXPECT_EQ(sound->BgmName(), GameMusic::kTheme);
}

}  // namespace
