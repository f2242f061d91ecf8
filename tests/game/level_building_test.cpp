// Level sets, level building and the progress display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/block_base.h"
#include "game/data/data.h"
#include "game/level/level.h"
#include "game/level/level_asset_manager.h"
#include "game/level/level_manager.h"
#include "game/level/level_player.h"
#include "game/level/level_progress.h"
#include "game/level/level_progress_view.h"

namespace fs = std::filesystem;

namespace {

// Follows a level from choice to display: LevelAssetManager picks a template by set and index,
// LevelManager clones it below its level parent, and the tests inspect the clones' names, places,
// layers and bodies. The fixture fills the sets with small templates whose distances are known
// exactly, and the blocks in them are TestBlock, a BlockBase with nothing added. The progress
// tests need no levels; they check the computed view against literal values first and then the
// display against that view. Another test loads the real level files in place of the templates.
struct TestBlock : engine::ComponentBase<TestBlock, BlockBase> {};

// Holds an engine with two template sets and a LevelManager ready to build from them. The raw
// pointers refer to components owned by the engine's scene, so they are valid only while `eng`
// lives.
class LevelBuildingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-levels-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    eng = std::make_unique<engine::Engine>(o);
    // Provided before the templates are made, because each of them contains a Rigidbody.
    eng->Provide(std::make_shared<engine::PhysicsWorld>());
    data = std::make_unique<Data>();
    engine::Scene& s = eng->scene();
    engine::GameObject* manager = s.CreateGameObject("LevelAssetManager");
    asset = manager->AddComponent<LevelAssetManager>();
    std::vector<LevelAssetManager::Constant> sets;
    // Each set gets ten templates named by set and index, "Default0" to "Default9" and "Ketch830"
    // to "Ketch839", so a clone's name tells which template it came from.
    for (const char* set : {"Default", "Ketch83"}) {
      sets.push_back({set, set, "", 3});
      engine::GameObject* setRoot = s.CreateGameObject(set, manager->transform());
      for (int i = 0; i < 10; ++i) MakeTemplate(setRoot, std::string(set) + std::to_string(i));
    }
    asset->SetConstants(sets);
    engine::GameObject* lm = s.CreateGameObject("LevelManager");
    levels = lm->AddComponent<LevelManager>();
    levelLinks.root = s.CreateGameObject("LevelRoot", lm->transform());
    levelLinks.bgRoot = s.CreateGameObject("bg", lm->transform());
    // Backgrounds are looked up by name below bgRoot, so these names must match what
    // BackgroundName returns.
    s.CreateGameObject("SeaShark", levelLinks.bgRoot->transform());
    s.CreateGameObject("Fog", levelLinks.bgRoot->transform());
    levels->Setup(levelLinks);
    // Initialize comes last, once the set roots, their templates and the constants are in place.
    asset->Initialize();
  }
  void TearDown() override {
    // Data goes first, then the engine with its scene, and the folder only when no engine uses it
    // as its data path.
    data.reset();
    eng.reset();
    fs::remove_all(dir);
  }
  // A template with the player at (0, 1, 0), a block 1.49 and one 1.5 units away, and a body.
  void MakeTemplate(engine::GameObject* setRoot, const std::string& name) {
    engine::Scene& s = eng->scene();
    engine::GameObject* t = s.CreateGameObject(name, setRoot->transform());
    t->AddComponent<Level>();
    engine::GameObject* p = s.CreateGameObject("player", t->transform());
    p->transform()->set_localPosition({0, 1, 0});
    p->AddComponent<LevelPlayer>()->user = true;
    s.CreateGameObject("enemy", t->transform())->AddComponent<LevelPlayer>();
    // Both blocks share the player's height of 1, so their distances are purely horizontal: 1.49
    // along x here and 1.5 along z for the next one. They sit on either side of the 1.5 limit for
    // the player-block layer.
    engine::GameObject* nearBlock = s.CreateGameObject("near", t->transform());
    nearBlock->transform()->set_localPosition({1.49f, 1, 0});
    nearBlock->AddComponent<TestBlock>();
    engine::GameObject* edgeBlock = s.CreateGameObject("edge", t->transform());
    edgeBlock->transform()->set_localPosition({0, 1, 1.5f});
    edgeBlock->AddComponent<TestBlock>();
    // Only this block has a body, so a search for a Rigidbody in a clone finds exactly one, whose
    // kinematic flag shows whether the level is frozen.
    edgeBlock->AddComponent<engine::Rigidbody>();
  }
  // Lists the levels standing now. Clones already marked for destruction can still be children of
  // the level parent, and counting them would spoil the size checks.
  std::vector<engine::GameObject*> Built() const {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* c : levels->levelParent()->transform()->children())
      if (!c->gameObject()->destroying()) out.push_back(c->gameObject());
    return out;
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<Data> data;
  LevelAssetManager* asset = nullptr;
  LevelManager* levels = nullptr;
  LevelManager::Links levelLinks;  // what `levels` was set up with
};

// The choice is made again on each StartGame, so changing the flags or the override takes effect
// with the next call.
TEST_F(LevelBuildingTest, SetChoiceFollowsTheExperimentGroup) {
  data->user.testKetch83Default = false;
  data->user.testKetch83Sort = false;
  asset->StartGame(*data);
  EXPECT_EQ(asset->constantName(), "Default");
  data->user.testKetch83Default = true;
  asset->StartGame(*data);
  EXPECT_EQ(asset->constantName(), "Ketch83");
  // The chosen set also shows in the manager object's own name.
  EXPECT_EQ(asset->gameObject()->name(), "LevelAssetManager_Ketch83");
  EXPECT_TRUE(asset->GetRoot()->activeSelf());
  EXPECT_EQ(asset->GetMaxLevel(), 10);
  // With ten templates, index 12 gives template 0 and not 12 % 10 = 2: an index out of range does
  // not wrap.
  EXPECT_EQ(asset->GetLevelPrefab(12)->name(), "Ketch830") << "an index beyond the count uses template 0";
  asset->set_overrideConstantName("NoSuchSet");
  asset->StartGame(*data);
  // The requested name is kept as it was given, even though no set has it; only the lookup of the
  // constant falls back.
  EXPECT_EQ(asset->constantName(), "NoSuchSet") << "the override wins over the group";
  EXPECT_EQ(asset->GetConstant().名前, "Default") << "an unknown set name falls back to the first";
}

TEST_F(LevelBuildingTest, OneLevelAndTheBlocksNextToThePlayer) {
  data->user.level = 3;
  // With both drone flags off, StartLevel builds the one level at the index, here template 3.
  data->user.testDrone0 = data->user.testDrone1 = false;
  LevelData state = levels->StartLevel(*data, *asset);
  auto built = Built();
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0]->name(), "Default3(Clone)");
  EXPECT_EQ(state.currentLevel.get(), built[0]->GetComponent<Level>());
  EXPECT_EQ(built[0]->transform()->Find("near")->gameObject()->layer(), 7) << "1.49 units: player-block layer";
  // The limit is exclusive: 1.49 is below 1.5 and changes layer, while 1.5 itself does not.
  EXPECT_EQ(built[0]->transform()->Find("edge")->gameObject()->layer(), 0) << "exactly 1.5 units keeps its layer";
  EXPECT_FALSE(built[0]->transform()->Find("edge")->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic());
}

// Levels are built in fives starting at a multiple of five. Index 7 belongs to 5 to 9 and stands
// at place 7 - 5 = 2, so the clones are "Default5" to "Default9" and the third is the current one.
TEST_F(LevelBuildingTest, DroneModeBuildsTheBlockOfFiveAndFreezesTheOthers) {
  data->user.level = 7;
  data->user.testDrone1 = true;
  eng->Frame(1 / 60.0f);
  LevelData state = levels->StartLevel(*data, *asset);
  auto built = Built();
  ASSERT_EQ(built.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(built[static_cast<size_t>(i)]->name(), "Default" + std::to_string(5 + i) + "(Clone)");
    // This layout is a straight row along x, 40 units apart: 0, 40, 80, 120 and 160.
    EXPECT_FLOAT_EQ(built[static_cast<size_t>(i)]->transform()->position().x, 40.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(built[static_cast<size_t>(i)]->transform()->position().z, 0.0f);
    bool frozen = built[static_cast<size_t>(i)]->GetComponentInChildren<engine::Rigidbody>()->isKinematic();
    EXPECT_EQ(frozen, i != 2) << "only the current level (index 7) moves";
  }
  EXPECT_EQ(state.currentLevel.get(), built[2]->GetComponent<Level>());
  // The next level is the neighbour in the same five, "Default8" at place 3, already built but
  // still frozen.
  EXPECT_EQ(state.nextLevel.get(), built[3]->GetComponent<Level>());

  data->user.testDrone0 = true;
  data->user.testDrone1 = false;
  // LayoutPosition depends only on the flags and the place, so the other layout can be checked
  // without building anything.
  EXPECT_FLOAT_EQ(LevelManager::LayoutPosition(*data, 2).z, 60.0f) << "diagonal layout";
}

TEST_F(LevelBuildingTest, BackgroundFollowsFogSwitchAndLevel) {
  data->user.testBgFog = true;
  // 9 and 10 lie on either side of the change, and the second StartLevel also shows that a
  // background can be switched on after another was in use.
  for (auto [level, expected] : {std::pair{9, "Fog"}, std::pair{10, "SeaShark"}}) {
    data->user.level = level;
    levels->StartLevel(*data, *asset);
    EXPECT_EQ(LevelManager::BackgroundName(*data), expected);
    EXPECT_TRUE(levels->backgroundParent()->transform()->Find(expected)->gameObject()->activeSelf());
  }
}

// The row covers the five levels around the clear count. With 7 clears the level being played is 7
// + 1 = 8, the row starts at 5 + 1 = 6 and ends at 10, and the current step is 7 % 5 = 2.
TEST(LevelProgress, RowAndLabelFollowTheClearCount) {
  LevelProgressView v = ComputeLevelProgress(7, true);
  EXPECT_EQ(v.levelText, "Level. 08");
  EXPECT_EQ(v.steps[0].text, "06");
  EXPECT_EQ(v.steps[4].text, "10");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(v.steps[static_cast<size_t>(i)].current, i == 2) << i;
    // In the slim layout both `next` and `complete` are set on the steps before the current one,
    // and on neither the current step nor those after it.
    EXPECT_EQ(v.steps[static_cast<size_t>(i)].next, i < 2) << i;
    EXPECT_EQ(v.steps[static_cast<size_t>(i)].complete, i < 2) << i;
  }
  LevelProgressView regular = ComputeLevelProgress(7, false);
  // The regular layout marks the steps already passed as current too, so 0 and 2 are both set and
  // 3 is the first without the mark.
  EXPECT_TRUE(regular.steps[0].current && regular.steps[2].current && !regular.steps[3].current);
  // Two digits are a minimum width, not a limit: 8 is padded to "08", while 123 is written in
  // full.
  EXPECT_EQ(ComputeLevelProgress(21, true).levelText, "Level. 22");
  EXPECT_EQ(ComputeLevelProgress(122, true).levelText, "Level. 123");
}

// Each step the display was set up with shows the marks and number of its step of the view, in
// step order, whichever layout rule applies.
TEST(LevelProgress, EachStepShowsItsOwnMarksAndNumber) {
  engine::Engine eng;
  engine::Scene& s = eng.scene();
  engine::GameObject* root = s.CreateGameObject("Progress");
  auto* progress = root->AddComponent<LevelProgress>();
  LevelProgress::Links links;
  links.root = root;
  links.levelText = s.CreateGameObject("LevelText", root->transform())->AddComponent<engine::Text>();
  // The steps and their marks have the same names in every round, so the display can tell them
  // apart only by the links, and a mix-up shows as a wrong mark or number.
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* step = s.CreateGameObject("Step", root->transform());
    links.steps.push_back({.complete = s.CreateGameObject("Complete", step->transform()),
                           .next = s.CreateGameObject("Next", step->transform()),
                           .current = s.CreateGameObject("Current", step->transform()),
                           .text = step->AddComponent<engine::Text>()});
  }
  progress->Setup(links);
  Data data;
  // The cases cover the first step, the same count under both layouts, and a later row: 13 clears
  // give 13 % 5 = 3 in the row from 11 to 15.
  for (auto [clears, slim] : {std::pair{0, false}, std::pair{7, false}, std::pair{7, true}, std::pair{13, true}}) {
    data.user.totalClearLevel = clears;
    data.user.testSlimUi = slim;
    progress->StartLevel(data);
    // Expected values come from the function whose results the previous test fixes, so a failure
    // here points to the wiring of the display.
    const LevelProgressView view = ComputeLevelProgress(clears, slim);
    EXPECT_EQ(links.levelText->text(), view.levelText);
    for (size_t i = 0; i < links.steps.size(); ++i) {
      SCOPED_TRACE(testing::Message() << clears << (slim ? " slim" : " regular") << ", step " << i);
      const LevelProgress::Step& step = links.steps[i];
      EXPECT_EQ(step.complete->activeSelf(), view.steps[i].complete);
      EXPECT_EQ(step.next->activeSelf(), view.steps[i].next);
      EXPECT_EQ(step.current->activeSelf(), view.steps[i].current);
      EXPECT_EQ(step.text->text(), view.steps[i].text);
    }
  }
}

}  // namespace

#include "game/level/level_template_builder.h"

namespace {

// Runs the real level files through the same path as the game: load the sets, initialize the
// manager, build level 0 and let it run.
TEST(ShippedLevelContent, LoadsIntoSetRootsAndBuildsThePlayableLevel) {
  fs::path dir = fs::temp_directory_path() / ("tidefire-content-" + std::to_string(::getpid()));
  engine::EngineOptions o;
  o.dataPath = dir.string();
  engine::Engine eng(o);
  eng.Provide(std::make_shared<engine::PhysicsWorld>());
  Data data;
  engine::GameObject* manager = eng.scene().CreateGameObject("LevelAssetManager");
  auto* asset = manager->AddComponent<LevelAssetManager>();
  const char* env = std::getenv("TIDEFIRE_ASSETS");
  // A non-empty environment variable takes precedence over the asset folder fixed at build time;
  // one set to an empty string counts as unset. Loading precedes Initialize so that the sets exist
  // when it runs.
  LoadLevelSets(*asset, fs::path(env && *env ? env : TIDEFIRE_SOURCE_ASSETS) / "levels");
  asset->Initialize();
  ASSERT_EQ(asset->constants().size(), 3u);
  EXPECT_GE(asset->GetMaxLevel(), 20);
  EXPECT_FALSE(asset->GetLevelPrefab(0)->activeSelf()) << "templates are stored inactive";

  auto* lm = eng.scene().CreateGameObject("LevelManager")->AddComponent<LevelManager>();
  LevelManager::Links links;
  links.root = eng.scene().CreateGameObject("LevelRoot");
  lm->Setup(links);
  data.user.level = 0;
  LevelData state = lm->StartLevel(data, *asset);
  ASSERT_TRUE(state.currentLevel);
  auto players = state.currentLevel->levelPlayers();
  // Exactly one stand point belongs to the user, and with at least two in total there is at least
  // one opponent.
  EXPECT_EQ(std::count_if(players.begin(), players.end(), [](LevelPlayer* p) { return p->user; }), 1);
  EXPECT_GE(players.size(), 2u);
  // One second of frames lets the loaded level run with physics, so a failure that appears only
  // after building is met here.
  for (int i = 0; i < 60; ++i) eng.Frame(1 / 60.0f);
  fs::remove_all(dir);
}

}  // namespace

#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/combat/blocks.h"

namespace {

TEST_F(LevelBuildingTest, BevellingReplacesPlainCubesButATntCrateKeepsItsCube) {
  engine::Scene& s = eng->scene();
  // The cubes are added to template 0 before StartLevel, because the clone made for level 0 takes
  // whatever the template holds at that moment.
  engine::GameObject* tmpl = asset->GetLevelPrefab(0);
  engine::GameObject* plain = engine::CreatePrimitive(s, engine::PrimitiveType::Cube, "plain");
  plain->transform()->SetParent(tmpl->transform(), false);
  engine::GameObject* crate = engine::CreatePrimitive(s, engine::PrimitiveType::Cube, "crate");
  crate->transform()->SetParent(tmpl->transform(), false);
  // This component is the only difference between the two cubes, so it alone explains why the
  // crate keeps its mesh.
  crate->AddComponent<Tnt>();
  auto bevel = engine::RenderWorld::Of(*eng).builtinMesh(engine::PrimitiveType::BevelledCube);
  levelLinks.bevelMesh = bevel;
  // Setup runs again because the links given in SetUp had no bevelled mesh.
  levels->Setup(levelLinks);
  data->user.level = 0;
  data->user.testBevel = true;
  LevelData state = levels->StartLevel(*data, *asset);
  engine::Transform* built = state.currentLevel->transform();
  EXPECT_EQ(built->Find("plain")->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh(), bevel);
  EXPECT_EQ(built->Find("crate")->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh()->name(), "Cube");
  // The swap must touch the clone's MeshFilter only. A changed template would pass the bevelled
  // mesh on to later clones, even with the flag off.
  EXPECT_EQ(tmpl->transform()->Find("plain")->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh()->name(), "Cube")
      << "the template itself keeps its cubes";
}

}  // namespace
