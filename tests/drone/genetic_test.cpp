// The genetic tuner's pieces: gene operators, fitness normalisation, the lifetime schedule, the
// birth list and breeding, an individual's last frame, and a generation in which nobody reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/lab/blx.h"
#include "game/drone/lab/ga_manager.h"
#include "game/drone/lab/genetic_settings.h"
#include "game/drone/lab/scene_population.h"
#include "game/drone/lab/tuning_world.h"

namespace drone {
namespace {

namespace fs = std::filesystem;

TEST(GeneticOperators, CrossoverStaysInTheUnitRange) {
  engine::Random r;
  r.Seed(3);
  struct Case {
    float a, b, alpha, lo, hi;  // the child must lie in [lo, hi]
  };
  const Case cases[] = {
      {-0.4f, 0.6f, 0.5f, 0.0f, 1.0f},   // a random first generation's negative gene
      {0.3f, 0.3f, 0.9f, 0.3f, 0.3f},    // equal parents give their gene
      {1.2f, 1.2f, 0.5f, 1.0f, 1.0f},    // ... clamped to the range
      {-0.2f, -0.3f, 0.5f, 0.0f, 0.0f},
      {0.2f, 0.4f, 0.5f, 0.1f, 0.5f},    // widened by at most (hi - lo) * alpha on each side
      {0.9f, 1.0f, 1.0f, 0.8f, 1.0f},
  };
  for (const Case& c : cases) {
    float seenLo = 2, seenHi = -2;
    for (int k = 0; k < 2000; ++k) {
      const float child = BLXalpha_cross(r, c.a, c.b, c.alpha);
      seenLo = std::min(seenLo, child);
      seenHi = std::max(seenHi, child);
    }
    EXPECT_GE(seenLo, c.lo - 1e-6f) << c.a << " x " << c.b;
    EXPECT_LE(seenHi, c.hi + 1e-6f) << c.a << " x " << c.b;
  }
  // The widening is random: children fall outside [lo, hi] of the parents sometimes, not always.
  int outside = 0;
  for (int k = 0; k < 2000; ++k) {
    const float child = BLXalpha_cross(r, 0.4f, 0.6f, 0.5f);
    if (child < 0.4f || child > 0.6f) ++outside;
  }
  EXPECT_GT(outside, 100);
  EXPECT_LT(outside, 1000);
  for (int k = 0; k < 1000; ++k) {
    const float m = BLXalpha_mutation(r, 0.8f, 0.5f);
    EXPECT_GE(m, 0.4f);
    EXPECT_LE(m, 1.0f);
    EXPECT_EQ(BLXalpha_mutation(r, -0.5f, 0.5f), 0.0f);
  }
}

TEST(GeneticSettingsTest, NormalisationAndSaving) {
  EXPECT_FLOAT_EQ(GeneticSettings::normalizeFitness(0), 0.5f);
  EXPECT_FLOAT_EQ(GeneticSettings::normalizeFitness(5000), 1.0f);
  EXPECT_FLOAT_EQ(GeneticSettings::normalizeFitness(-6000), -0.1f);
  EXPECT_TRUE(GeneticSettings::hasToBeSaved(1));
  EXPECT_TRUE(GeneticSettings::hasToBeSaved(37));
}

TEST(GeneticSettingsTest, LifetimeScheduleAndCeiling) {
  GAmanager m;
  m.timeStepLevel = m.settings.timelimit;
  const float expected[] = {40, 60.75f, 82, 103.75f};
  for (float e : expected) {
    m.raiseLifetime();
    EXPECT_FLOAT_EQ(m.settings.timelimit, e);
  }
  float last = 0;
  int raises = 4;
  while (raises < 40) {
    m.raiseLifetime();
    ++raises;
    EXPECT_LE(m.settings.timelimit, 240);
    EXPECT_GE(m.settings.timelimit, last);
    last = m.settings.timelimit;
    if (raises == 9) {
      EXPECT_FLOAT_EQ(m.settings.timelimit, 220);
    }
    if (raises == 10) {
      EXPECT_FLOAT_EQ(m.settings.timelimit, 240) << "the ceiling after generation 50";
    }
  }
}

// A manager whose population lives in a small scene beside it, stepped by hand.
class GeneticManager : public ::testing::Test {
 protected:
  GeneticManager() {
    // One folder per test and process: tests run side by side.
    dir_ = fs::path(::testing::TempDir()) /
           ("genetic_manager_test_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    geneticSceneSettings s;
    s.resultsDirectory = dir_.string();
    s.firstLifetime = 1;
    manager_ = BuildGeneticScene(engine_, s);
  }
  ~GeneticManager() override { fs::remove_all(dir_); }
  static geneticRecord Record(int id, float fitness, float gene) {
    geneticRecord r;
    r.genome.assign(24, gene);
    r.id = id;
    r.fitness = fitness;
    return r;
  }
  // Steps the machine from sorting up to breeding with the given reports.
  void Breed(const std::vector<geneticRecord>& reports) {
    manager_->step = 0;
    manager_->fillIndx = 0;
    manager_->ksList.clear();
    manager_->hasReachedMaximum = false;
    for (const auto& r : reports) manager_->storeRecord(r);
    for (int k = 0; k < 4; ++k) manager_->frame();
    ASSERT_EQ(manager_->step, 4);
  }
  engine::Engine engine_;
  GAmanager* manager_ = nullptr;
  fs::path dir_;
};

TEST_F(GeneticManager, FirstGenerationInRowsOfFive) {
  engine_.Frame(0.02f);  // the manager starts: 30 individuals
  EXPECT_EQ(manager_->nOfSonsAlive, 30);
  EXPECT_EQ(manager_->step, -1);
  EXPECT_EQ(manager_->attributes.size(), 25u);
  EXPECT_EQ(manager_->attributes[0], "fitness");
  EXPECT_EQ(manager_->attributes[1], "Attr2");
  EXPECT_EQ(manager_->attributes[23], "Attr24");
  EXPECT_EQ(manager_->attributes[24], "");
  std::vector<engine::Vector3> at;
  for (engine::Transform* c : manager_->transform()->children()) at.push_back(c->position());
  ASSERT_EQ(at.size(), 30u);
  EXPECT_FLOAT_EQ(at[4].x - at[0].x, 20);
  EXPECT_FLOAT_EQ(at[5].x, at[0].x);
  EXPECT_FLOAT_EQ(at[5].z - at[0].z, -5);
  EXPECT_FLOAT_EQ(at[29].z - at[0].z, -25);
}

TEST_F(GeneticManager, ElitesFirstThenChildrenLastInFirstOut) {
  engine_.Frame(0.02f);
  std::vector<geneticRecord> reports;
  for (int k = 0; k < 10; ++k) reports.push_back(Record(100 + k, 0.5f + 0.01f * float(k), float(k) / 10));
  Breed(reports);
  // Five elites, then children until the list holds more than 32.
  EXPECT_EQ(manager_->ksList.size(), 33u);
  auto it = manager_->ksList.end();
  for (int k = 0; k < 5; ++k) --it;
  // The oldest entries (the back) are the elites, pushed from the fifth best to the best.
  std::vector<float> backGenes;
  for (auto e = it; e != manager_->ksList.end(); ++e) backGenes.push_back(e->front());
  EXPECT_EQ(backGenes, (std::vector<float>{0.9f, 0.8f, 0.7f, 0.6f, 0.5f}));
  EXPECT_EQ(manager_->bestIndividual.size(), 10u);
  EXPECT_FLOAT_EQ(manager_->bestIndividual.back().fitness, 0.59f);
  // Five statistics files, named by generation and fitness.
  EXPECT_TRUE(fs::exists(dir_ / "genetic" / "Stat0.gen 1.fit #0.55#.csv"));
  EXPECT_TRUE(fs::exists(dir_ / "genetic" / "Stat4.gen 1.fit #0.59#.csv"));
}

TEST_F(GeneticManager, ASingleReporterBreedsWithItselfUntilItsThirtiethChild) {
  engine_.Frame(0.02f);
  engine::LogCapture log;
  Breed({Record(7, 0.6f, 0.4f)});
  // One elite and thirty children: the single parent may pair with itself, but not past 30 children.
  EXPECT_EQ(manager_->ksList.size(), 31u);
  EXPECT_FLOAT_EQ(manager_->survivedSons[0].numberOfSonsCreated, 30);
  for (const auto& genome : manager_->ksList)
    for (float g : genome) {
      EXPECT_GE(g, 0.0f);
      EXPECT_LE(g, 1.0f);
      EXPECT_FLOAT_EQ(g, 0.4f) << "a parent with itself passes its genes on";
    }
  // The next generation takes all 31 genomes, newest first, and then stops at 30 individuals.
  for (int f = 0; f < 5 && manager_->step != -1; ++f) engine_.Frame(0.02f);
  EXPECT_EQ(manager_->step, -1);
  EXPECT_EQ(manager_->nOfSonsAlive, 30);
  EXPECT_EQ(manager_->ksList.size(), 1u);
}

TEST_F(GeneticManager, AParentWithThirtyChildrenIsPassedOver) {
  engine_.Frame(0.02f);
  geneticRecord tired = Record(1, 0.9f, 0.9f);
  tired.numberOfSonsCreated = 30;
  Breed({tired, Record(2, 0.5f, 0.1f), Record(3, 0.4f, 0.2f)});
  EXPECT_FLOAT_EQ(manager_->survivedSons.back().numberOfSonsCreated, 30) << "the best never parented again";
  EXPECT_FLOAT_EQ(manager_->survivedSons[0].numberOfSonsCreated + manager_->survivedSons[1].numberOfSonsCreated,
                  30);  // 33 genomes: 3 elites and 30 children of the other two
}

// A generation in which every individual is killed: the manager notes it, breeds nothing and
// places a fresh generation of random genes.
TEST_F(GeneticManager, NobodyReportedRestartsFromRandomGenes) {
  engine_.Frame(0.02f);
  for (engine::Transform* c : manager_->transform()->children())
    c->gameObject()->GetComponent<geneticBehaviour>()->maxDistance = -1;  // killed in their first frame
  engine::LogCapture log;
  for (int f = 0; f < 12 && manager_->actGeneration < 2; ++f) engine_.Frame(0.02f);
  EXPECT_TRUE(log.Contains("0 passed - nobody reported; the next generation starts from random genes -"));
  EXPECT_EQ(manager_->actGeneration, 2);
  EXPECT_EQ(manager_->nOfSonsAlive, 30);
  ASSERT_EQ(manager_->history.size(), 1u);
  EXPECT_EQ(manager_->history[0].reports, 0);
  EXPECT_EQ(manager_->ds->counter, 0) << "killed drones leave no life record";
  // Random genes again: genes outside [0, 1] appear, which breeding never makes.
  bool outside = false;
  for (engine::Transform* c : manager_->transform()->children())
    if (auto* ge = c->gameObject()->GetComponent<geneticBehaviour>(); ge && !ge->isDead())
      for (float g : ge->myVals) outside = outside || g < 0;
  EXPECT_TRUE(outside);
}

// An individual killed in the frame its lifetime runs out still reports and leaves its life record;
// one that is only killed does neither.
TEST(GeneticIndividual, KilledInItsLastFrameStillReports) {
  for (bool lifetimeRunsOut : {true, false}) {
    GAmanager m;
    m.settings.timelimit = lifetimeRunsOut ? 0.01f : 100;
    geneticTemplate genes = geneticTemplate::standard();
    tuningWorld w(*findRouteTemplate("circuit"), genes, {0, 4, 0}, 1, m);
    geneticBehaviour* ge = w.individual();
    ge->set_enabled(true);
    ge->setKeys(genes.myVals, w.routeTemplateObject());
    ge->maxDistance = -1;  // every frame's kill test fires
    EXPECT_EQ(w.fly(5), 1);
    EXPECT_TRUE(w.gone());
    EXPECT_EQ(w.relay().report.has_value(), lifetimeRunsOut);
    EXPECT_EQ(w.relay().lifeRow.has_value(), lifetimeRunsOut);
    if (lifetimeRunsOut) {
      EXPECT_EQ(w.relay().reportNote, 0);
      EXPECT_FLOAT_EQ((*w.relay().lifeRow)[0], 0.02f);
      EXPECT_EQ(w.relay().report->id, 1);
    }
  }
}

}  // namespace
}  // namespace drone
