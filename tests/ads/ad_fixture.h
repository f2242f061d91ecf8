#pragma once
// A small world for advertisement tests: an engine on a temporary data folder, a device whose
// network can be cut, a scripted mediation SDK and scripted attribution, and the manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "game/ads/ad_manager.h"
#include "game/data/data.h"
#include "game/flow/tessel/manual_coroutine.h"
#include "sdk/ads/scripted_ad_mediation.h"
#include "sdk/attribution/scripted_attribution.h"

namespace adtest {

namespace fs = std::filesystem;

inline const char* kKeys =
    R"({"maxSdkKey":"SECRET-sdk-key-0123","maxInterstitialAdUnitId":"int","maxRewardedAdUnitId":"rew",)"
    R"("maxBannerAdUnitId":"ban","tenjinApiKey":"SECRET-attribution-key"})";

class AdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-ads-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    eng = std::make_unique<engine::Engine>(o);
    device = std::make_shared<engine::DesktopDevice>();
    mediation = std::make_shared<sdk::ScriptedAdMediation>();
    attribution = std::make_shared<sdk::ScriptedAttribution>();
    eng->Provide<engine::Device>(device);
    eng->Provide<sdk::AdMediation>(mediation);
    eng->Provide<sdk::AttributionService>(attribution);
  }
  void TearDown() override {
    data.reset();  // its save writes land before the folder goes
    eng.reset();
    engine::Log::SetConsoleLevel(engine::LogLevel::Info);
    fs::remove_all(dir);
  }

  void WriteKeys(const std::string& json = kKeys) { std::ofstream(dir / "ad_keys.json") << json; }

  // Creates and initialises the manager (keys from WriteKeys, or the dummy without them) and
  // finishes reading the statistics file.
  AdManager* Create() {
    data = std::make_unique<Data>();
    ad = eng->scene().CreateGameObject("AdManager")->AddComponent<AdManager>();
    ad->Initialize(*data);
    ad->FlushSaveFile();
    return ad;
  }
  // The real wrapper over the scripted SDK, started: state Idle.
  AdManager* Started(int steps = 0, sdk::ConsentDialogState consent = sdk::ConsentDialogState::DoesNotApply) {
    WriteKeys();
    Create();
    mediation->CompleteInitialization(consent);
    EXPECT_TRUE(ad->SdkReady());
    EXPECT_EQ(ad->StartAd(steps), AdManager::ErrorType::None);
    return ad;
  }

  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) eng->Frame(dt);
  }
  // Runs a routine on the library scheduler, as a screen would, one step per frame.
  struct Runner {
    std::unique_ptr<Tessel::ManualCoroutine> co;
    bool running = true;
    void Step() {
      if (running) running = co->MoveNext();
    }
  };
  Runner Run(engine::Routine r) {
    Runner run{std::make_unique<Tessel::ManualCoroutine>(std::move(r))};
    run.running = !run.co->Idle();
    return run;
  }
  void FrameWith(Runner& r, float dt = 0.1f) {
    eng->Frame(dt);
    r.Step();
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  std::shared_ptr<engine::DesktopDevice> device;
  std::shared_ptr<sdk::ScriptedAdMediation> mediation;
  std::shared_ptr<sdk::ScriptedAttribution> attribution;
  std::unique_ptr<Data> data;
  AdManager* ad = nullptr;
};

}  // namespace adtest
