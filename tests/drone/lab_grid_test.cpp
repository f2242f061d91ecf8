// The occupancy grid's cell rule, wall permanence, neighbourhood test and the map view.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/lab/data_collector.h"
#include "game/drone/lab/data_drawer.h"
#include "game/drone/polyline.h"

namespace drone {
namespace {

using engine::Vector3;
using indx = dataCollector::indx;
using Data = dataCollector::Data;

const Vector3 kStart{12.3f, 0, -7.9f};

TEST(LabGrid, CellsAroundTheFirstDrone) {
  engine::Engine e;
  auto* c = e.scene().CreateGameObject("dataCollector")->AddComponent<dataCollector>();
  EXPECT_EQ(c->initialize(kStart), 0);
  const Data& g = *c->data;
  struct Case {
    float dx, dz;
    int x, z;
  };
  // Truncation towards zero makes the two cells next to the zero point one cell wide on each side.
  const Case cases[] = {{0, 0, 500, 500},     {0.49f, 0, 500, 500},   {0.5f, 0, 501, 500},  {-0.5f, 0, 499, 500},
                        {-0.49f, -0.49f, 500, 500}, {0, 0.5f, 500, 501}, {1.2f, -1.2f, 502, 498},
                        {249.7f, -249.7f, 999, 1}};
  for (const Case& k : cases) {
    const indx i = g.v3ToIndx(kStart + Vector3{k.dx, 17, k.dz});
    EXPECT_EQ(i, indx(k.x, k.z)) << k.dx << ", " << k.dz << " gave " << i.ToString();
  }
  EXPECT_EQ(g.indxToV3({501, 498}).x, kStart.x + 0.5f);
  EXPECT_FLOAT_EQ(g.indxToV3({501, 498}).z, kStart.z - 1.0f);
  EXPECT_TRUE(c->sameIndx(kStart, kStart + Vector3{0.3f, 5, 0.3f}));
  EXPECT_FALSE(c->sameIndx(kStart, kStart + Vector3{0.6f, 0, 0}));
}

TEST(LabGrid, WallsArePermanentAndQueuedOnce) {
  Data g(1000, 500, kStart, {500, 500});
  const Vector3 p = kStart + Vector3{3, 0, 3};
  EXPECT_EQ(g.getValue(p), dataCollector::kUnseen);
  EXPECT_TRUE(g.setValue(p, dataCollector::kFree));
  EXPECT_TRUE(g.getDirtyValuesList().empty()) << "a free cell is no new wall";
  EXPECT_FALSE(g.setValue(p, dataCollector::kFree)) << "no change";
  EXPECT_TRUE(g.setValue(p, dataCollector::kWall));
  EXPECT_FALSE(g.setValue(p, dataCollector::kWall));
  EXPECT_FALSE(g.setValue(p, dataCollector::kFree));
  EXPECT_FALSE(g.setValue(p, dataCollector::kUnseen));
  EXPECT_EQ(g.getValue(p), dataCollector::kWall);
  ASSERT_EQ(g.getDirtyValuesList().size(), 1u);
  EXPECT_EQ(g.getDirtyValuesList().front(), g.v3ToIndx(p));
  // Beyond the grid nothing is stored and everything reads as a wall.
  EXPECT_FALSE(g.setValue(kStart + Vector3{260, 0, 0}, dataCollector::kFree));
  EXPECT_EQ(g.getValue(-1, 500), dataCollector::kWall);
  EXPECT_EQ(g.getValue(500, 1000), dataCollector::kWall);
}

// A point inside cell k of an axis whose zero cell is 500 at 0 m: the cells on either side of the
// zero cell run away from it.
float Inside(int k) { return k == 500 ? 0.0f : 0.5f * float(k - 500) + (k > 500 ? 0.25f : -0.25f); }
Vector3 InsideCell(int x, int z) { return {Inside(x), 0, Inside(z)}; }

TEST(LabGrid, AreAllFreeLooksAtElevenByElevenCells) {
  Data g(1000, 500, {0, 0, 0}, {500, 500});
  const Vector3 centre{0.25f, 0, 0.25f};
  for (int x = 495; x <= 505; ++x)
    for (int z = 495; z <= 505; ++z) ASSERT_TRUE(g.setValue(InsideCell(x, z), dataCollector::kFree));
  EXPECT_EQ(g.areAllFree(centre, 10), 0);
  EXPECT_EQ(g.areAllFree(centre, 11), 0) << "radius 11 still looks 5 cells out";
  EXPECT_EQ(g.areAllFree(centre, 12), 2) << "6 cells out reaches unseen cells";
  // One wall in a corner of the window decides, even beside unseen cells.
  Data h = g;
  h.setValue(InsideCell(505, 495), dataCollector::kWall);
  EXPECT_EQ(h.areAllFree(centre, 10), 1);
  EXPECT_EQ(h.areAllFree(centre, 14), 1);
  h.setValue(InsideCell(500, 500), dataCollector::kWall);
  EXPECT_EQ(h.areAllFree(centre, 0), 1);
  EXPECT_EQ(g.areAllFree(centre, 0), 0);
}

TEST(LabGrid, IndexArithmetic) {
  const indx a(3, -4), b(-1, 7);
  EXPECT_EQ(a.add(b), indx(2, 3));
  EXPECT_EQ(a.subtract(b), indx(4, -11));
  EXPECT_EQ(a.multiply(3), indx(9, -12));
  EXPECT_EQ(indx(Vector3{-2.7f, 9, 3.9f}), indx(-2, 3));
  EXPECT_FLOAT_EQ(a.divideFloat(2).z, -2);
  EXPECT_FLOAT_EQ(a.multiplyFloat(0.5f).x, 1.5f);
  EXPECT_EQ(a.ToString(), "[x:3,z:-4]");
  EXPECT_TRUE(indx::Equals(a, indx(3, -4)));
  EXPECT_FALSE(indx::Equals(a, b));
}

TEST(LabGrid, TenSlotsThenNone) {
  engine::Engine e;
  auto* c = e.scene().CreateGameObject("dataCollector")->AddComponent<dataCollector>();
  for (int k = 0; k < dataCollector::maxDrones; ++k) EXPECT_EQ(c->initialize(kStart + Vector3{float(k), 0, 0}), k);
  EXPECT_EQ(c->initialize(kStart), -1);
  EXPECT_EQ(c->ticket, dataCollector::maxDrones);
  EXPECT_EQ(c->dronesPositions[3], indx(506, 500)) << "the grid stays where the first drone made it";
  c->updatePosition(3, kStart + Vector3{-1, 0, 1});
  EXPECT_EQ(c->dronesPositions[3], indx(498, 502));
  c->updatePosition(-1, kStart);  // an unknown ticket changes nothing
  c->updatePosition(10, kStart);
  EXPECT_EQ(c->dronesPositions[3], indx(498, 502));
}

// The map view draws at most ten new walls a pass and moves the pins of registered drones.
TEST(LabGrid, MapViewDrawsTenBricksAPass) {
  engine::Engine e;
  engine::Scene& scene = e.scene();
  engine::GameObject* brick = scene.CreateGameObject("Brick");
  brick->SetActive(false);
  engine::GameObject* pin = scene.CreateGameObject("Pin");
  pin->SetActive(false);
  engine::GameObject* host = scene.CreateGameObject("dataCollector");
  host->transform()->set_position({100, 0, 50});
  engine::GameObject* walls = scene.CreateGameObject("wallspinscontainer", host->transform());
  scene.CreateGameObject("dronepinscontainer", host->transform());
  auto* collector = host->AddComponent<dataCollector>();
  auto* drawer = host->AddComponent<dataDrawer>();
  drawer->wallObject = brick;
  drawer->dronePin = pin;
  collector->dW = drawer;
  e.Frame(1.0f / 60);  // starts the view: outline and pins
  ASSERT_NE(drawer->lr.get(), nullptr);
  EXPECT_EQ(drawer->lr->positionCount(), 5);

  collector->initialize({0, 0, 0});
  const int drone = collector->initialize({10, 0, 0});
  ASSERT_EQ(drawer->data, collector->data);
  for (int k = 0; k < 25; ++k) collector->addDataToTheMatrix({float(k), 0, 20}, dataCollector::kWall);
  collector->updatePosition(drone, {5, 0, -5});
  // The first pass waits for the start countdown of one second.
  for (int f = 0; f < 59; ++f) e.Frame(1.0f / 60);
  EXPECT_EQ(drawer->nrOfBricks, 0);
  e.Frame(1.0f / 30);
  EXPECT_EQ(drawer->nrOfBricks, 10);
  EXPECT_EQ(walls->transform()->childCount(), 10);
  EXPECT_EQ(collector->data->getDirtyValuesList().size(), 15u);
  // A cell (502, 540) of the 1000-cell grid lands at 502/1000 and 540/1000 of the 200 m map.
  const Vector3 first = walls->transform()->GetChild(0)->position();
  EXPECT_NEAR(first.x, 100 + 500 * 0.2f, 1e-3);
  EXPECT_NEAR(first.z, 50 + 540 * 0.2f, 1e-3);
  const Vector3 pinAt = drawer->dronesPins[1]->transform()->position();
  EXPECT_NEAR(pinAt.x, 100 + 510 * 0.2f, 1e-3);
  EXPECT_NEAR(pinAt.z, 50 + 490 * 0.2f, 1e-3);
  e.Frame(1.0f / 60);
  e.Frame(1.0f / 60);
  EXPECT_EQ(drawer->nrOfBricks, 25);
  EXPECT_TRUE(collector->data->getDirtyValuesList().empty());
}

}  // namespace
}  // namespace drone
