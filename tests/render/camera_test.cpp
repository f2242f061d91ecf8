// Camera math: screen/world conversions, the left-handed view, and what each camera draws.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct Pose {
  Vector3 position;
  Vector3 euler;
  float fov;
  bool ortho;
};

class CameraTest : public ::testing::Test {
 protected:
  Camera* MakeCamera(const Pose& p) {
    GameObject* go = engine_.scene().CreateGameObject("cam");
    go->transform()->set_position(p.position);
    go->transform()->set_eulerAngles(p.euler);
    auto* cam = go->AddComponent<Camera>();
    cam->set_fieldOfView(p.fov);
    cam->set_orthographic(p.ortho);
    cam->set_orthographicSize(4);
    return cam;
  }
  Engine engine_;
};

TEST_F(CameraTest, ScreenAndWorldPointsRoundTrip) {
  Screen::Of(engine_).SetWindowSize(540, 960);
  const Pose poses[] = {
      {{0, 0, 0}, {0, 0, 0}, 60, false},
      {{-7.5f, 10, -7.7f}, {35, 40, 0}, 35, false},
      {{3, 2, 1}, {-20, 190, 10}, 90, false},
      {{0, 5, -10}, {20, 0, 0}, 60, true},
  };
  const Vector3 screenPoints[] = {{270, 480, 0}, {0, 0, 0}, {539, 959, 0}, {100, 800, 0}};
  for (const Pose& pose : poses) {
    Camera* cam = MakeCamera(pose);
    for (Vector3 sp : screenPoints) {
      Ray ray = cam->ScreenPointToRay(sp);
      EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
      for (float d : {1.0f, 7.5f, 40.0f}) {
        Vector3 back = cam->WorldToScreenPoint(ray.GetPoint(d));
        EXPECT_NEAR(back.x, sp.x, 0.05f) << "fov " << pose.fov << " d " << d;
        EXPECT_NEAR(back.y, sp.y, 0.05f) << "fov " << pose.fov << " d " << d;
      }
      // ScreenToWorldPoint places the point at the given depth in front of the camera.
      Vector3 w = cam->ScreenToWorldPoint({sp.x, sp.y, 12.0f});
      ExpectNear(cam->WorldToScreenPoint(w), {sp.x, sp.y, 12.0f}, 0.05f, "depth round trip");
    }
  }
}

TEST_F(CameraTest, ViewKeepsTheLeftHandedFrame) {
  Screen::Of(engine_).SetWindowSize(540, 960);
  Camera* cam = MakeCamera({{0, 0, 0}, {0, 0, 0}, 60, false});
  // Looking along +z: +x is to the right of the screen, +y towards the top, depth is +z.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {270, 480, 10}, 1e-3f, "centre");
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 270.0f);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 480.0f);
  // The ray through the centre is the forward axis; the aspect follows the screen.
  ExpectNear(cam->ScreenPointToRay({270, 480, 0}).direction, {0, 0, 1}, 1e-5f, "forward");
  EXPECT_NEAR(cam->aspect(), 540.0f / 960.0f, 1e-6f);
  // The top edge of the view is at the half field of view.
  Vector3 top = cam->ViewportToWorldPoint({0.5f, 1.0f, 10.0f});
  EXPECT_NEAR(top.y, 10.0f * std::tan(30.0f * kDeg2Rad), 1e-4f);
  // Turned 90 degrees about y the camera looks along +x.
  cam->transform()->set_eulerAngles({0, 90, 0});
  ExpectNear(cam->ScreenPointToRay({270, 480, 0}).direction, {1, 0, 0}, 1e-5f, "turned");
  // Projection maps the near plane to -1 and the far plane to +1.
  Matrix4x4 p = cam->projectionMatrix();
  for (float z : {cam->nearClipPlane(), cam->farClipPlane()}) {
    float clipZ = p.at(2, 2) * z + p.at(2, 3), clipW = p.at(3, 2) * z + p.at(3, 3);
    EXPECT_NEAR(clipZ / clipW, z == cam->nearClipPlane() ? -1.0f : 1.0f, 1e-4f);
  }
}

TEST_F(CameraTest, ScreenPointsFollowTheDrawingResolution) {
  Screen& screen = Screen::Of(engine_);
  screen.SetWindowSize(1080, 1920);
  screen.SetResolution(540, 960);
  Camera* cam = MakeCamera({{0, 0, 0}, {0, 0, 0}, 60, false});
  EXPECT_EQ(cam->pixelWidth(), 540);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 5}), {270, 480, 5}, 1e-3f, "centre at the lower resolution");
  screen.SetResolution(1080, 1920);  // back to the window's own size
  EXPECT_EQ(screen.width(), 1080);
  screen.SetWindowSize(720, 1280);
  EXPECT_EQ(screen.width(), 720);
}

// What each camera draws, counted by the null backend.
class CullingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppHostOptions o;
    o.headless = true;
    host_ = AppHost::Create(engine_, o);
  }
  GameObject* Cube(Vector3 pos, int layer) {
    GameObject* go = CreatePrimitive(engine_.scene(), PrimitiveType::Cube);
    go->transform()->set_position(pos);
    go->set_layer(layer);
    return go;
  }
  Camera* Cam(int mask, const char* tag = "Untagged") {
    GameObject* go = engine_.scene().CreateGameObject("cam");
    go->set_tag(tag);
    auto* c = go->AddComponent<Camera>();
    c->set_cullingMask(mask);
    return c;
  }
  int MeshesDrawn() {
    host_->RunFrame();
    return host_->renderer().stats().meshes;
  }
  Engine engine_;
  std::unique_ptr<AppHost> host_;
};

TEST_F(CullingTest, MasksLayersStackAndViewVolume) {
  Cube({0, 0, 5}, 0);
  Cube({1, 0, 5}, 5);
  GameObject* behind = Cube({0, 0, -5}, 0);  // behind the camera
  Cube({0, 0, 2000}, 0);                     // beyond the far plane
  Camera* main = Cam(-1, "MainCamera");
  EXPECT_EQ(Camera::main(engine_), main);
  EXPECT_EQ(MeshesDrawn(), 2);

  main->set_cullingMask(1 << 5);
  EXPECT_EQ(MeshesDrawn(), 1);
  main->set_cullingMask(0);
  EXPECT_EQ(MeshesDrawn(), 0);

  // An overlay camera adds the layers of its own mask, once stacked on the base camera.
  Camera* overlay = Cam(1);
  overlay->set_renderType(CameraRenderType::Overlay);
  EXPECT_EQ(MeshesDrawn(), 0);
  main->AddToStack(overlay);
  EXPECT_EQ(MeshesDrawn(), 1);
  overlay->gameObject()->SetActive(false);
  EXPECT_EQ(MeshesDrawn(), 0);

  // Turned round, the camera sees the cube that was behind it.
  main->set_cullingMask(-1);
  main->transform()->set_eulerAngles({0, 180, 0});
  EXPECT_EQ(MeshesDrawn(), 1);
  engine_.scene().DestroyImmediate(behind);
  EXPECT_EQ(MeshesDrawn(), 0);
}

}  // namespace
