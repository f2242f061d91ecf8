#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/drone_chase_camera.h"
#include "app/drone_figures.h"
#include "app/drone_view.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/app_host.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "game/drone/drone_flight.h"
#include "game/drone/key_state.h"
#include "game/drone/look_at.h"

namespace {

using engine::Vector3;

// A seeded flight with the window side attached to a headless 1280 × 720 host.
struct ViewedFlight {
  explicit ViewedFlight(bool circuit, bool chaseView = true) {
    drone::FlightSettings s;
    s.circuit = circuit;
    s.seeded = true;
    s.seed = 3;
    s.animateRotors = false;
    flight = std::make_unique<drone::droneFlight>(s);
    engine::AppHostOptions o;
    o.headless = true;
    o.width = 1280;
    o.height = 720;
    host = engine::AppHost::Create(flight->engine(), o);
    chase = app::AttachDroneView(flight->engine(), flight->keys(), app::DroneViewKind::Flight, chaseView);
    camera = flight->engine().scene().Find("Camera");
  }
  void Frame() { host->RunFrame(); }
  Vector3 dronePosition() const { return flight->drone(0)->transform()->position(); }

  std::unique_ptr<drone::droneFlight> flight;
  std::unique_ptr<engine::AppHost> host;
  app::DroneChaseCamera* chase = nullptr;
  engine::GameObject* camera = nullptr;
};

struct ChaseCase {
  const char* name;
  bool circuit;
  const char* steer;  // key held from 5 s on with "d" (point route): the point runs off and turns
  bool steering;
};

class ChaseCameraTest : public ::testing::TestWithParam<ChaseCase> {};

// Over a flight the drone stays in the middle of the frame, at the chase distance, and the camera
// rides behind it (against its direction of travel) and never under the floor.
TEST_P(ChaseCameraTest, KeepsTheDroneFramedFromBehind) {
  const ChaseCase& c = GetParam();
  ViewedFlight v(c.circuit);
  ASSERT_NE(v.chase, nullptr);
  ASSERT_TRUE(v.chase->enabled());
  auto* lens = v.camera->GetComponent<engine::Camera>();
  ASSERT_NE(lens, nullptr);
  int moving = 0, behind = 0;
  for (int frame = 0; frame < 40 * 60; ++frame) {
    if (c.steering && frame == 5 * 60) {
      v.host->input().InjectKey(c.steer, true);
      v.host->input().InjectKey("d", true);
    }
    v.Frame();
    const Vector3 at = v.dronePosition();
    const Vector3 seen = lens->WorldToViewportPoint(at);
    ASSERT_NEAR(seen.x, 0.5f, 0.05f) << "frame " << frame;
    ASSERT_NEAR(seen.y, 0.5f, 0.05f) << "frame " << frame;
    const Vector3 eye = v.camera->transform()->position();
    ASSERT_NEAR(Vector3::Distance(eye, at), std::hypot(v.chase->distance, v.chase->height), 0.2f) << "frame " << frame;
    ASSERT_GE(eye.y, v.chase->minHeight - 1e-4f);
    Vector3 travel = v.flight->drone(0)->GetComponent<engine::Rigidbody>()->velocity();
    travel.y = 0;
    if (frame > 5 * 60 && travel.magnitude() > 1.0f) {
      ++moving;
      Vector3 toDrone = at - eye;
      toDrone.y = 0;
      if (Vector3::Dot(toDrone.normalized(), travel.normalized()) > 0.5f) ++behind;
    }
  }
  ASSERT_GT(moving, 5 * 60) << "the flight should move for a good part of the run";
  // The view swings after a turn with a lag, so a tight turn may leave it beside the drone for a while.
  EXPECT_GT(behind, moving * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Routes, ChaseCameraTest,
                         ::testing::Values(ChaseCase{"circuit", true, "up", false},
                                           ChaseCase{"steeredPoint", false, "up", true},
                                           ChaseCase{"pointSteeredSideways", false, "right", true}),
                         [](const auto& param) { return param.param.name; });

// V hands the camera from the chase view to the fixed places (taking up the current place at once)
// and back; --view places starts there.
TEST(DroneViewSwitch, VSwitchesBetweenChaseAndFixedPlaces) {
  for (const bool startChase : {true, false}) {
    ViewedFlight v(true, startChase);
    auto* places = v.camera->GetComponent<drone::lookAt>();
    ASSERT_NE(places, nullptr);
    v.Frame();
    EXPECT_EQ(v.chase->enabled(), startChase);
    EXPECT_EQ(places->enabled(), !startChase);
    engine::InputState& input = v.host->input();
    for (int press = 0; press < 3; ++press) {
      input.InjectKey("v", true);
      v.Frame();
      input.InjectKey("v", false);
      v.Frame();
      const bool chaseNow = (press % 2 == 0) != startChase;
      EXPECT_EQ(v.chase->enabled(), chaseNow) << "press " << press;
      EXPECT_EQ(places->enabled(), !chaseNow) << "press " << press;
      const Vector3 eye = v.camera->transform()->position();
      if (!chaseNow) {
        EXPECT_LT(Vector3::Distance(eye, places->positions[static_cast<size_t>(places->indx)]), 1e-3f);
      } else {
        EXPECT_LT(Vector3::Distance(eye, v.dronePosition()), 5.0f);
      }
    }
  }
}

// The history keeps the newest samples in order across the ring's wrap, and its offset names the
// oldest, as a ring-aware plot reads it.
TEST(DroneFigureHistory, KeepsTheNewestSamplesInOrderAcrossTheWrap) {
  app::DroneFigureHistory history;
  constexpr int kPushed = app::DroneFigureHistory::kLength + 37;
  for (int i = 0; i < kPushed; ++i) {
    app::DroneFigures f;
    for (std::size_t c = 0; c < app::kControllerCount; ++c) f.errors[c] = static_cast<float>(i) + 0.1f * static_cast<float>(c);
    history.Push(f);
    const int expectedCount = std::min(i + 1, app::DroneFigureHistory::kLength);
    ASSERT_EQ(history.count(), expectedCount);
  }
  for (std::size_t c = 0; c < app::kControllerCount; ++c) {
    EXPECT_FLOAT_EQ(history.errorAt(c, 0), static_cast<float>(kPushed - 1) + 0.1f * static_cast<float>(c));
    EXPECT_FLOAT_EQ(history.errors(c)[history.offset()],
                    static_cast<float>(kPushed - app::DroneFigureHistory::kLength) + 0.1f * static_cast<float>(c));
  }
}

// The sampled figures are those of the flying drone: its height, its speed, the distance to the
// point it holds, and live errors from every controller.
TEST(DroneFigureSampler, ReadsTheFlyingDrone) {
  ViewedFlight v(false);
  app::DroneFigureSampler sampler(*v.flight->drone(0));
  float maxError[app::kControllerCount] = {};
  for (int frame = 0; frame < 15 * 60; ++frame) {
    v.Frame();
    const app::DroneFigures f = sampler.Sample();
    for (std::size_t c = 0; c < app::kControllerCount; ++c) {
      ASSERT_TRUE(std::isfinite(f.errors[c]));
      maxError[c] = std::max(maxError[c], std::fabs(f.errors[c]));
    }
    if (frame > 10 * 60) {
      EXPECT_LT(f.routeDistance, 1.0f) << "holding the point";
    }
  }
  const app::DroneFigures f = sampler.Sample();
  EXPECT_FLOAT_EQ(f.height, v.dronePosition().y);
  EXPECT_GT(f.height, 5.0f);
  EXPECT_FLOAT_EQ(f.speed, v.flight->drone(0)->GetComponent<engine::Rigidbody>()->velocity().magnitude());
  for (std::size_t c = 0; c < app::kControllerCount; ++c) EXPECT_GT(maxError[c], 0.0f) << app::kControllerNames[c];
}

}  // namespace
