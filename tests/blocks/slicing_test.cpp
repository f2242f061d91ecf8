// Cutting meshes by planes: the halves keep the volume, each half is closed (every edge is shared
// by exactly two triangles, running opposite ways), and scene objects are replaced by their halves.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/slicing/flat_index_table.h"
#include "engine/slicing/mesh_slicer.h"

#include "tests/common/allocation_counter.h"

namespace {

using engine::Mesh;
using engine::MeshSlicer;
using engine::Vector3;

// Directed edges between welded positions that have no opposite edge (0 for a closed, consistently
// wound surface). Degenerate triangles count like any other.
int OpenEdges(const Mesh& m) {
  using P = std::tuple<float, float, float>;
  auto key = [&](int i) {
    const Vector3 v = m.vertices()[static_cast<size_t>(i)];
    return P{v.x, v.y, v.z};
  };
  std::map<std::pair<P, P>, int> count;
  const auto& t = m.triangles();
  for (size_t k = 0; k + 2 < t.size(); k += 3)
    for (int e = 0; e < 3; ++e) {
      P a = key(t[k + static_cast<size_t>(e)]), b = key(t[k + static_cast<size_t>((e + 1) % 3)]);
      if (a == b) continue;
      ++count[{a, b}];
    }
  int open = 0;
  for (const auto& [edge, n] : count) {
    auto back = count.find({edge.second, edge.first});
    if (n != 1 || back == count.end() || back->second != 1) ++open;
  }
  return open;
}

// An L-shaped block 2 × 2 × 1 (a 1 × 1 square missing from one corner): not convex, so a cut
// across its thickness has an L-shaped cap.
std::shared_ptr<Mesh> LBlock() {
  const engine::Vector2 outline[6] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::vector<Vector3> v;
  std::vector<int> t;
  for (float z : {0.0f, 1.0f})
    for (const auto& p : outline) v.push_back({p.x - 1, p.y - 1, z - 0.5f});
  // Faces fanned from the inner corner (3), which sees the whole outline.
  const int fan[4][2] = {{4, 5}, {5, 0}, {0, 1}, {1, 2}};
  for (const auto& f : fan) {
    t.insert(t.end(), {3, f[0], f[1]});
    t.insert(t.end(), {9, f[1] + 6, f[0] + 6});
  }
  for (int i = 0; i < 6; ++i) {
    const int j = (i + 1) % 6;
    t.insert(t.end(), {i, i + 6, j + 6});
    t.insert(t.end(), {i, j + 6, j});
  }
  auto m = std::make_shared<Mesh>();
  m->set_vertices(v);
  m->set_triangles(t);
  if (MeshSlicer::Volume(*m) < 0) {  // wind the faces outwards
    for (size_t k = 0; k < t.size(); k += 3) std::swap(t[k + 1], t[k + 2]);
    m->set_triangles(t);
  }
  m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

struct Plane {
  const char* name;
  Vector3 anchor, normal;
};

class SliceCase : public ::testing::TestWithParam<std::tuple<int, Plane>> {};

TEST_P(SliceCase, HalvesAreClosedAndKeepTheVolume) {
  const auto& [shape, plane] = GetParam();
  std::shared_ptr<Mesh> mesh = shape == 0 ? engine::meshes::Cube() : shape == 1 ? engine::meshes::BevelledCube() : LBlock();
  ASSERT_EQ(OpenEdges(*mesh), 0) << "the source mesh must be closed";
  const float whole = MeshSlicer::Volume(*mesh);
  Mesh above, below;
  MeshSlicer::MeshResult r;
  ASSERT_TRUE(MeshSlicer::Slice(*mesh, plane.anchor, plane.normal, above, below, &r));
  ASSERT_FALSE(above.triangles().empty());
  ASSERT_FALSE(below.triangles().empty());
  EXPECT_EQ(OpenEdges(above), 0);
  EXPECT_EQ(OpenEdges(below), 0);
  EXPECT_GT(MeshSlicer::Volume(above), 0);
  EXPECT_GT(MeshSlicer::Volume(below), 0);
  EXPECT_NEAR(MeshSlicer::Volume(above) + MeshSlicer::Volume(below), whole, 1e-4f * whole);
  // Every vertex lies on its own side of the plane; the cap lies in it and faces out of its half.
  const Vector3 n = plane.normal.normalized();
  for (Vector3 v : above.vertices()) EXPECT_GE(Vector3::Dot(v - plane.anchor, n), -1e-5f);
  for (Vector3 v : below.vertices()) EXPECT_LE(Vector3::Dot(v - plane.anchor, n), 1e-5f);
  ASSERT_LT(static_cast<size_t>(r.aboveCapStart), above.triangles().size());
  const Vector3 capNormal = above.normals()[static_cast<size_t>(above.triangles()[static_cast<size_t>(r.aboveCapStart)])];
  EXPECT_NEAR(Vector3::Dot(capNormal, n), -1, 1e-5f);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, Plane>>& param) {
  static const char* const kShapes[] = {"cube", "bevelled", "lblock"};
  return std::string(kShapes[std::get<0>(param.param)]) + "_" + std::get<1>(param.param).name;
}

INSTANTIATE_TEST_SUITE_P(
    Planes, SliceCase,
    ::testing::Combine(::testing::Values(0, 1, 2),
                       ::testing::Values(Plane{"middle", {0, 0, 0}, {0, 1, 0}},
                                         Plane{"offset", {0.2f, 0.1f, 0}, {1, 0, 0}},
                                         Plane{"slanted", {0.05f, -0.1f, 0.02f}, {0.3f, -0.8f, 0.52f}},
                                         Plane{"corner", {0.35f, 0.35f, 0.35f}, {1, 1, 1}},
                                         Plane{"across", {0.01f, 0.02f, 0.1f}, {0.1f, 0.2f, 1}})),
    CaseName);

TEST(Slicing, RepeatedCutsStayClosed) {
  // Three generations of cuts, each piece cut again through its own middle, as a shattering does.
  std::vector<std::shared_ptr<Mesh>> pieces{engine::meshes::BevelledCube()};
  const float whole = MeshSlicer::Volume(*pieces[0]);
  const Vector3 normals[3] = {{0.4f, 0.9f, -0.2f}, {-0.7f, 0.1f, 0.6f}, {0.2f, -0.3f, -0.95f}};
  for (const Vector3& n : normals) {
    std::vector<std::shared_ptr<Mesh>> next;
    for (const auto& p : pieces) {
      auto a = std::make_shared<Mesh>(), b = std::make_shared<Mesh>();
      MeshSlicer::Slice(*p, p->bounds().center, n, *a, *b);
      for (auto& h : {a, b})
        if (!h->triangles().empty()) next.push_back(h);
    }
    pieces = std::move(next);
  }
  ASSERT_EQ(pieces.size(), 8u);
  float sum = 0;
  for (const auto& p : pieces) {
    EXPECT_EQ(OpenEdges(*p), 0);
    sum += MeshSlicer::Volume(*p);
  }
  EXPECT_NEAR(sum, whole, 1e-4f * whole);
}

TEST(Slicing, HalvesDoNotDependOnWhatWasCutBefore) {
  // The slicer and the outputs keep their storage from cut to cut: a cut after bigger and other
  // cuts, into outputs that held other halves, must give exactly what a first cut gives.
  const auto lblock = LBlock(), bevelled = engine::meshes::BevelledCube();
  const Vector3 anchor{0.05f, -0.1f, 0.02f}, normal{0.3f, -0.8f, 0.52f};
  Mesh firstAbove, firstBelow, above, below;
  MeshSlicer::MeshResult first, later;
  ASSERT_TRUE(MeshSlicer::Slice(*lblock, anchor, normal, firstAbove, firstBelow, &first));
  MeshSlicer::Slice(*bevelled, {0.1f, 0.2f, 0}, {1, 1, 1}, above, below);
  MeshSlicer::Slice(*bevelled, {0, 2, 0}, {0, 1, 0}, above, below);  // everything below
  ASSERT_TRUE(MeshSlicer::Slice(*lblock, anchor, normal, above, below, &later));
  EXPECT_EQ(later.aboveCapStart, first.aboveCapStart);
  EXPECT_EQ(later.belowCapStart, first.belowCapStart);
  for (auto [got, want] : {std::pair<const Mesh*, const Mesh*>{&above, &firstAbove}, {&below, &firstBelow}}) {
    EXPECT_EQ(got->vertices(), want->vertices());
    EXPECT_EQ(got->normals(), want->normals());
    EXPECT_EQ(got->uv(), want->uv());
    EXPECT_EQ(got->triangles(), want->triangles());
    EXPECT_EQ(got->bounds().center, want->bounds().center);
    EXPECT_EQ(got->name(), want->name());
  }
}

TEST(Slicing, CutPiecesReuseTheMeshesOfPiecesThatAreGone) {
  engine::Engine eng;
  auto cut = [&](const char* name, Vector3 normal) {
    engine::GameObject* box = engine::CreatePrimitive(eng.scene(), engine::PrimitiveType::Cube, name);
    return MeshSlicer::Cut(*box, box->transform()->position(), normal, nullptr);
  };
  auto halves = cut("Box", {0, 1, 0});
  ASSERT_TRUE(halves[0] && halves[1]);
  const Mesh* gone = halves[0]->GetComponent<engine::MeshFilter>()->sharedMesh().get();
  eng.scene().Destroy(halves[0]);
  eng.Frame(1.0f / 60);
  // A bevelled cube cut slanted: more vertices than the freed half held, and another name.
  engine::GameObject* round = eng.scene().CreateGameObject("Round");
  round->AddComponent<engine::MeshFilter>()->set_sharedMesh(engine::meshes::BevelledCube());
  round->AddComponent<engine::MeshRenderer>();
  auto again = MeshSlicer::Cut(*round, {0.1f, 0, 0}, {1, 0.4f, 0.2f}, nullptr);
  ASSERT_TRUE(again[0] && again[1]);
  const Mesh* reused = again[0]->GetComponent<engine::MeshFilter>()->sharedMesh().get();
  EXPECT_EQ(reused, gone);
  EXPECT_NE(again[1]->GetComponent<engine::MeshFilter>()->sharedMesh().get(),
            halves[1]->GetComponent<engine::MeshFilter>()->sharedMesh().get());
  Mesh above, below;
  MeshSlicer::Slice(*engine::meshes::BevelledCube(), {0.1f, 0, 0}, {1, 0.4f, 0.2f}, above, below);
  EXPECT_EQ(reused->vertices(), above.vertices());
  EXPECT_EQ(reused->triangles(), above.triangles());
  EXPECT_EQ(reused->name(), engine::meshes::BevelledCube()->name() + " (sliced)");
}

TEST(Slicing, IndexTableRegrowsWithinTheStorageItHasHad) {
  // Cleared for fewer keys than a cut then adds, the table grows again on every cut: once it has
  // grown that far, the storage it keeps serves the growth.
  engine::FlatIndexTable<std::uint64_t> table(8);
  auto fill = [&table](std::uint64_t salt) {
    int fresh = 0;
    for (std::uint64_t k = 0; k < 300; ++k) {
      bool added = false;
      const int at = table.FindOrAdd(k * 7919 + salt, fresh, added);
      if (!added || at != fresh) return false;
      ++fresh;
    }
    bool added = true;
    return table.FindOrAdd(salt, -5, added) == 0 && !added;
  };
  ASSERT_TRUE(fill(1));
  table.Clear(8);
  g_allocations = 0;
  g_counting = true;
  const bool second = fill(2);
  g_counting = false;
  EXPECT_TRUE(second) << "keys found again after growing";
  EXPECT_EQ(g_allocations.load(), 0);

  // Room made ahead serves a first fill as large.
  engine::FlatIndexTable<std::uint64_t> ready(8);
  ready.Reserve(300);
  g_allocations = 0;
  g_counting = true;
  const bool first = [&] {
    int fresh = 0;
    bool added = false;
    for (std::uint64_t k = 0; k < 300; ++k) ready.FindOrAdd(k, fresh++, added);
    return added;
  }();
  g_counting = false;
  EXPECT_TRUE(first);
  EXPECT_EQ(g_allocations.load(), 0);
}

TEST(Slicing, PlaneMissingTheMeshLeavesOneSideEmpty) {
  auto cube = engine::meshes::Cube();
  Mesh above, below;
  ASSERT_TRUE(MeshSlicer::Slice(*cube, {0, 2, 0}, {0, 1, 0}, above, below));
  EXPECT_TRUE(above.triangles().empty());
  EXPECT_EQ(below.triangles().size(), cube->triangles().size());
  EXPECT_FALSE(MeshSlicer::Slice(*cube, {0, 0, 0}, {0, 0, 0}, above, below));
}

TEST(Slicing, CutReplacesTheObjectWithTwoSiblingsInItsPose) {
  engine::Engine eng;
  engine::GameObject* parent = eng.scene().CreateGameObject("Level");
  parent->transform()->set_position({10, 0, 0});
  engine::GameObject* box = engine::CreatePrimitive(eng.scene(), engine::PrimitiveType::Cube, "Box");
  box->transform()->SetParent(parent->transform(), false);
  box->transform()->set_localPosition({1, 2, 3});
  box->transform()->set_localEulerAngles({10, 30, 0});
  box->transform()->set_localScale({2, 1, 0.5f});
  box->set_layer(9);
  auto body = engine::Material::Create(engine::Color(1, 0, 0));
  body->set_name("Body");
  box->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(body);
  auto cap = engine::Material::Create(engine::Color(0, 1, 0));
  cap->set_name("Cap");
  const Vector3 centre = box->transform()->position();
  // A world plane through the box's centre, tilted: the halves' world volumes add up to the box's
  // (2 × 1 × 0.5 = 1 m³) only if the plane was taken into the scaled frame correctly.
  auto halves = MeshSlicer::Cut(*box, centre + Vector3{0.3f, 0, 0}, {1, 0.5f, 0}, cap);
  ASSERT_TRUE(halves[0] && halves[1]);
  float worldVolume = 0;
  for (engine::GameObject* h : halves) {
    EXPECT_EQ(h->transform()->parent(), parent->transform());
    EXPECT_EQ(h->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(h->transform()->localScale(), (Vector3{2, 1, 0.5f}));
    EXPECT_EQ(h->layer(), 9);
    auto* r = h->GetComponent<engine::MeshRenderer>();
    ASSERT_EQ(r->sharedMaterials().size(), 2u);
    EXPECT_EQ(r->sharedMaterials()[0], body);
    EXPECT_EQ(r->sharedMaterials()[1], cap);
    const Mesh& m = *h->GetComponent<engine::MeshFilter>()->sharedMesh();
    EXPECT_EQ(OpenEdges(m), 0);
    worldVolume += MeshSlicer::Volume(m) * 2 * 1 * 0.5f;
    // Every vertex in world space is on its half's side of the world plane.
    const float side = h == halves[0] ? 1.0f : -1.0f;
    for (Vector3 v : m.vertices())
      EXPECT_GE(side * Vector3::Dot(h->transform()->TransformPoint(v) - (centre + Vector3{0.3f, 0, 0}),
                                    Vector3{1, 0.5f, 0}),
                -1e-4f);
  }
  EXPECT_NEAR(worldVolume, 1.0f, 1e-4f);
  EXPECT_TRUE(box->destroying());
  engine::Ref<engine::GameObject> victim(box), first(halves[0]), second(halves[1]);
  eng.Frame(1.0f / 60);
  EXPECT_FALSE(victim);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->name(), "Box");

  // A cap material named like the last material is not added again.
  auto again = MeshSlicer::Cut(*halves[0], halves[0]->transform()->position(), {0, 1, 0}, cap);
  ASSERT_TRUE(again[0]);
  EXPECT_EQ(again[0]->GetComponent<engine::MeshRenderer>()->sharedMaterials().size(), 2u);
}

}  // namespace
