// Destruction spread over frames: the tree goes in the frame it is destroyed, exactly as with
// Destroy, and only its memory is given back later, a few objects per frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

using namespace engine;

namespace {

class Probe : public ComponentBase<Probe> {
 public:
  std::string id;
  std::vector<std::string>* log = nullptr;
  int* freed = nullptr;
  ~Probe() override {
    if (freed) ++*freed;
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (log) log->push_back(id + ":" + what);
  }
};

// A level-like tree under `parent`: a root with children, some with children of their own, each
// object carrying a probe; then a few more root objects made after it.
GameObject* BuildTree(Scene& s, Transform* parent, std::vector<std::string>& log, int& freed) {
  auto make = [&](const std::string& name, Transform* under) {
    GameObject* o = s.CreateGameObject(name, under);
    Probe* p = o->AddComponent<Probe>();
    p->id = name;
    p->log = &log;
    p->freed = &freed;
    return o;
  };
  GameObject* root = make("root", parent);
  const char* const children[] = {"c0", "c1", "c2"};
  const char* const grandchildren[3][2] = {{}, {"c1g0"}, {"c2g0", "c2g1"}};
  for (int i = 0; i < 3; ++i) {
    GameObject* child = make(children[i], root->transform());
    for (int j = 0; j < i; ++j) make(grandchildren[i][j], child->transform());
  }
  for (const char* later : {"later0", "later1", "later2"}) s.CreateGameObject(later);
  return root;
}

std::vector<std::string> RootNames(const Scene& s) {
  std::vector<std::string> out;
  for (GameObject* o : s.rootObjects()) out.push_back(o->name());
  return out;
}

}  // namespace

TEST(DestroyOverFrames, GoesAsDestroyDoesAndOnlyTheMemoryWaits) {
  std::vector<std::string> plainLog, spreadLog;
  int plainFreed = 0, spreadFreed = 0;
  Engine plain, spread;
  GameObject* plainHolder = plain.scene().CreateGameObject("holder");
  GameObject* spreadHolder = spread.scene().CreateGameObject("holder");
  GameObject* plainRoot = BuildTree(plain.scene(), plainHolder->transform(), plainLog, plainFreed);
  GameObject* spreadRoot = BuildTree(spread.scene(), spreadHolder->transform(), spreadLog, spreadFreed);
  Ref<GameObject> rootRef(spreadRoot);
  Ref<Probe> leafRef(spreadRoot->transform()->Find("c2/c2g1")->gameObject()->GetComponent<Probe>());

  plain.scene().Destroy(plainRoot);
  spread.scene().DestroyOverFrames(spreadRoot);
  EXPECT_TRUE(rootRef) << "still there until the end of the frame";
  plain.Frame(1 / 60.0f);
  spread.Frame(1 / 60.0f);

  // Gone at the end of the frame with the same callbacks in the same order, the same scene left.
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(leafRef);
  EXPECT_TRUE(spreadHolder->transform()->children().empty());
  EXPECT_EQ(spread.scene().objectCount(), plain.scene().objectCount());
  EXPECT_EQ(RootNames(spread.scene()), RootNames(plain.scene()));
  EXPECT_EQ(spreadLog, plainLog);
  EXPECT_EQ(plainFreed, 7);
  EXPECT_EQ(spreadFreed, 0) << "the frame that retires a tree frees none of it";
  EXPECT_EQ(spread.scene().objectsAwaitingFree(), 7u);

  spread.Frame(1 / 60.0f);
  EXPECT_EQ(spread.scene().objectsAwaitingFree(), 0u);
  EXPECT_EQ(spreadFreed, 7);
  EXPECT_EQ(spreadLog, plainLog) << "freeing runs no further callback";
}

TEST(DestroyOverFrames, FreesAtMostABudgetPerFrameAndTheRestAtTearDown) {
  std::vector<std::string> log;
  int freed = 0;
  const size_t n = Scene::kFreedPerFrame * 2 + 5;
  {
    Engine engine;
    Scene& s = engine.scene();
    GameObject* root = s.CreateGameObject("root");
    for (size_t i = 0; i + 1 < n; ++i) {
      Probe* p = s.CreateGameObject("o", root->transform())->AddComponent<Probe>();
      p->freed = &freed;
    }
    s.DestroyOverFrames(root);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(s.objectsAwaitingFree(), n);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(s.objectsAwaitingFree(), n - Scene::kFreedPerFrame);
    EXPECT_EQ(static_cast<size_t>(freed), Scene::kFreedPerFrame);
    s.DestroyOverFrames(s.CreateGameObject("second"));
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(s.objectsAwaitingFree(), n - 2 * Scene::kFreedPerFrame + 1);
  }
  EXPECT_EQ(static_cast<size_t>(freed), n - 1) << "the engine going frees what was still waiting";
}
