// Built-in meshes: winding agrees with normals, normals are unit and point outwards, sizes are
// as documented; normal recalculation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/render_world.h"

using namespace engine;

namespace {

struct Shape {
  const char* name;
  std::function<std::shared_ptr<Mesh>()> make;
  bool convexAroundOrigin;
  Vector3 min, max;
};

TEST(MeshTest, BuiltInShapesAreClosedOutwardAndSized) {
  const Shape shapes[] = {
      {"Cube", [] { return meshes::Cube(); }, true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"BevelledCube", [] { return meshes::BevelledCube(0.1f, 3); }, true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Sphere", [] { return meshes::Sphere(); }, true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"Capsule", [] { return meshes::Capsule(); }, true, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Cylinder", [] { return meshes::Cylinder(); }, true, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"Plane", [] { return meshes::Plane(); }, false, {-5, 0, -5}, {5, 0, 5}},
      {"Quad", [] { return meshes::Quad(); }, false, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    auto m = s.make();
    EXPECT_EQ(m->name(), s.name);
    ASSERT_EQ(m->normals().size(), m->vertices().size());
    ASSERT_EQ(m->uv().size(), m->vertices().size());
    ASSERT_FALSE(m->triangles().empty());
    const auto& v = m->vertices();
    const auto& n = m->normals();
    const auto& t = m->triangles();
    int badWinding = 0, badNormal = 0, inward = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
      const auto a = static_cast<size_t>(t[i]), b = static_cast<size_t>(t[i + 1]), c = static_cast<size_t>(t[i + 2]);
      // Front faces wind clockwise seen from the front: the cross product points out of the face.
      Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
      if (Vector3::Dot(face, n[a] + n[b] + n[c]) <= 0) ++badWinding;
      if (s.convexAroundOrigin && Vector3::Dot(face, (v[a] + v[b] + v[c]) / 3.0f) <= 0) ++inward;
    }
    for (const auto& nn : n)
      if (std::fabs(nn.magnitude() - 1.0f) > 1e-4f) ++badNormal;
    EXPECT_EQ(badWinding, 0);
    EXPECT_EQ(badNormal, 0);
    EXPECT_EQ(inward, 0);
    Vector3 mn = m->bounds().min(), mx = m->bounds().max();
    EXPECT_NEAR(mn.x, s.min.x, 1e-4f);
    EXPECT_NEAR(mn.y, s.min.y, 1e-4f);
    EXPECT_NEAR(mn.z, s.min.z, 1e-4f);
    EXPECT_NEAR(mx.x, s.max.x, 1e-4f);
    EXPECT_NEAR(mx.y, s.max.y, 1e-4f);
    EXPECT_NEAR(mx.z, s.max.z, 1e-4f);
  }
}

TEST(MeshTest, BevelledCubeHasFlatFacesAndRoundedEdges) {
  const float r = 0.1f;
  auto m = meshes::BevelledCube(r, 4);
  const auto& v = m->vertices();
  const auto& n = m->normals();
  int flat = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vector3 p = v[i];
    // Every vertex lies on the rounded box: its distance from the inner box equals the radius,
    // along its normal.
    const float h = 0.5f - r;
    Vector3 inner{std::clamp(p.x, -h, h), std::clamp(p.y, -h, h), std::clamp(p.z, -h, h)};
    EXPECT_NEAR(Vector3::Distance(p, inner), r, 1e-4f);
    EXPECT_NEAR(Vector3::Dot((p - inner).normalized(), n[i]), 1.0f, 1e-4f);
    const float ax = std::max({std::fabs(n[i].x), std::fabs(n[i].y), std::fabs(n[i].z)});
    if (ax > 0.99999f) ++flat;
  }
  EXPECT_GE(flat, 6 * 4);  // at least the flat centre of each face
  // Edges are rounded: no vertex sits on a sharp cube corner.
  for (const auto& p : v) EXPECT_LT(p.magnitude(), std::sqrt(0.75f) - 0.01f);
}

TEST(MeshTest, RecalculateNormalsFollowsWinding) {
  auto m = meshes::Cube();
  const auto original = m->normals();
  m->mutableNormals().assign(original.size(), Vector3::zero());
  const auto before = m->version();
  m->RecalculateNormals();
  EXPECT_GT(m->version(), before);
  for (size_t i = 0; i < original.size(); ++i) {
    EXPECT_NEAR(m->normals()[i].x, original[i].x, 1e-5f);
    EXPECT_NEAR(m->normals()[i].y, original[i].y, 1e-5f);
    EXPECT_NEAR(m->normals()[i].z, original[i].z, 1e-5f);
  }
}

TEST(MeshTest, BadTrianglesAreDroppedAndBuiltinsAreShared) {
  Mesh m;
  m.set_vertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  m.set_triangles({0, 1, 2, 0, 1, 7, 2});
  EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2}));

  Engine engine;
  RenderWorld& w = RenderWorld::Of(engine);
  EXPECT_EQ(w.builtinMesh(PrimitiveType::Cube)->name(), "Cube");
  EXPECT_EQ(w.builtinMesh(PrimitiveType::Cube), w.builtinMesh(PrimitiveType::Cube));

  // A renderer's world box follows its transform.
  GameObject* go = CreatePrimitive(engine.scene(), PrimitiveType::Cube);
  EXPECT_EQ(go->name(), "Cube");
  go->transform()->set_position({1, 2, 3});
  go->transform()->set_localScale({2, 4, 1});
  go->transform()->set_eulerAngles({0, 90, 0});
  Bounds b = go->GetComponent<MeshRenderer>()->bounds();
  EXPECT_NEAR(b.center.x, 1, 1e-4f);
  EXPECT_NEAR(b.center.y, 2, 1e-4f);
  EXPECT_NEAR(b.center.z, 3, 1e-4f);
  EXPECT_NEAR(b.size().x, 1, 1e-4f);  // the 2 m side turned onto z
  EXPECT_NEAR(b.size().y, 4, 1e-4f);
  EXPECT_NEAR(b.size().z, 2, 1e-4f);
}

// The world lists enabled renderers once each, in the order they were last enabled, through
// objects switched off and on, destroyed and copied.
TEST(MeshTest, TheRenderWorldListsEnabledRenderersInTheOrderTheyCameOn) {
  Engine engine;
  Scene& scene = engine.scene();
  RenderWorld& w = RenderWorld::Of(engine);
  GameObject* a = CreatePrimitive(scene, PrimitiveType::Cube, "A");
  GameObject* b = CreatePrimitive(scene, PrimitiveType::Cube, "B");
  GameObject* c = CreatePrimitive(scene, PrimitiveType::Cube, "C");
  auto names = [&w] {
    std::string out;
    for (Renderer* r : w.renderers()) {
      out.append(r->gameObject()->name());
      out.push_back(' ');
    }
    return out;
  };
  EXPECT_EQ(names(), "A B C ");
  b->SetActive(false);
  EXPECT_EQ(names(), "A C ");
  b->SetActive(true);
  a->GetComponent<MeshRenderer>()->set_enabled(false);
  a->GetComponent<MeshRenderer>()->set_enabled(true);
  a->GetComponent<MeshRenderer>()->set_enabled(true);  // on twice, listed once
  EXPECT_EQ(names(), "C B A ");
  const std::string copy = scene.Instantiate(*c)->name() + " ";
  c->SetActive(false);
  c->SetActive(true);
  EXPECT_EQ(names(), "B A " + copy + "C ");
  scene.DestroyImmediate(b);
  EXPECT_EQ(names(), "A " + copy + "C ");

  // A run that never reads the list (nothing draws) does not grow it by switching renderers.
  auto* renderer = a->GetComponent<MeshRenderer>();
  const size_t room = w.renderers().capacity();
  for (size_t i = 0; i < room + 100; ++i) {
    renderer->set_enabled(false);
    renderer->set_enabled(true);
  }
  EXPECT_EQ(w.renderers().capacity(), room);
  EXPECT_EQ(names(), copy + "C A ");
}

}  // namespace
