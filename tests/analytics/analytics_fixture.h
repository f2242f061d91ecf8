/*
 * Gives the analytics tests an engine on a data folder of their own and a service that records
 * calls for the test to inspect. SetUp makes the folder and launches once; a test may call Launch
 * again to play a restart, which keeps the folder but replaces the engine, the device and the
 * service. Frames moves the engine on, and Calls turns the record into short texts to compare.
 */
#pragma once
// A fresh engine on a private data folder, with the scripted analytics service and a desktop
// device whose language the test picks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "sdk/analytics/scripted_analytics.h"

// Has no behaviour of its own; it gives the tests a component on which to start routines.
class RoutineHost : public engine::ComponentBase<RoutineHost> {};

class AnalyticsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests in parallel processes apart; leftovers under the
    // same name are deleted before use.
    dir = std::filesystem::temp_directory_path() /
          ("tidefire-analytics-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Launch();
  }
  void TearDown() override {
    // The engine goes before its folder, so nothing it owns still works on files that are being
    // deleted.
    eng.reset();
    std::filesystem::remove_all(dir);
  }

  // A new process start on the same data folder.
  void Launch(engine::SystemLanguage language = engine::SystemLanguage::English) {
    eng.reset();
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    o.seed = 3;
    eng = std::make_unique<engine::Engine>(o);
    // A new service per launch: calls recorded before a restart are no longer in the list
    // afterwards.
    service = std::make_shared<sdk::ScriptedAnalytics>();
    eng->Provide<sdk::Analytics>(service);
    auto device = std::make_shared<engine::DesktopDevice>();
    device->set_systemLanguage(language);
    eng->Provide<engine::Device>(device);
  }

  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) eng->Frame(dt);
  }

  // Every call into the service in a compact form: "property k=v", "event name", "event name(p=1, q='x')".
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    for (const auto& c : service->calls) {
      if (c.kind == sdk::ScriptedAnalytics::Call::Kind::UserProperty) {
        out.push_back("property " + c.name + "=" + c.value);
        continue;
      }
      std::string text = "event " + c.name;
      // An event logged with an empty parameter list prints as "event name()", one logged without
      // a list as "event name".
      if (c.withParameters) {
        text += "(";
        for (size_t i = 0; i < c.parameters.size(); ++i) {
          const auto& p = c.parameters[i];
          if (i) text += ", ";
          text += p.name + "=" + (p.isString ? "'" + p.stringValue + "'" : std::to_string(p.intValue));
        }
        text += ")";
      }
      out.push_back(text);
    }
    return out;
  }

  // A file that cannot be opened gives an empty string.
  std::string ReadFile(const std::filesystem::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteFile(const std::filesystem::path& p, const std::string& text) const {
    // Creating a folder that already exists is no error, so files can be rewritten freely.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> eng;
  std::shared_ptr<sdk::ScriptedAnalytics> service;
};
