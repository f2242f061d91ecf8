// Destruction spread over frames: the tree leaves play in the frame it is destroyed, exactly as
// with Destroy, and its memory is given back a few objects per frame afterwards.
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
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) {
    if (log) log->push_back(id + ":" + what);
  }
};

// A level-like tree under `parent`: a root with children, some with children of their own, each
// object carrying a probe; then a few more root objects made after it.
GameObject* BuildTree(Scene& s, Transform* parent, std::vector<std::string>& log) {
  auto make = [&](const std::string& name, Transform* under) {
    GameObject* o = s.CreateGameObject(name, under);
    Probe* p = o->AddComponent<Probe>();
    p->id = name;
    p->log = &log;
    return o;
  };
  GameObject* root = make("root", parent);
  for (int i = 0; i < 3; ++i) {
    GameObject* child = make("c" + std::to_string(i), root->transform());
    for (int j = 0; j < i; ++j) make("c" + std::to_string(i) + "g" + std::to_string(j), child->transform());
  }
  for (int i = 0; i < 3; ++i) s.CreateGameObject("later" + std::to_string(i));
  return root;
}

std::vector<std::string> Only(const std::vector<std::string>& log, const std::string& what) {
  std::vector<std::string> out;
  for (const auto& e : log)
    if (e.ends_with(":" + what)) out.push_back(e);
  return out;
}

std::vector<std::string> RootNames(const Scene& s) {
  std::vector<std::string> out;
  for (GameObject* o : s.rootObjects()) out.push_back(o->name());
  return out;
}

}  // namespace

TEST(DestroyOverFrames, LeavesPlayAsDestroyDoesAndFreesLater) {
  std::vector<std::string> plainLog, spreadLog;
  Engine plain, spread;
  GameObject* plainHolder = plain.scene().CreateGameObject("holder");
  GameObject* spreadHolder = spread.scene().CreateGameObject("holder");
  GameObject* plainRoot = BuildTree(plain.scene(), plainHolder->transform(), plainLog);
  GameObject* spreadRoot = BuildTree(spread.scene(), spreadHolder->transform(), spreadLog);
  Ref<GameObject> rootRef(spreadRoot);
  Ref<Probe> leafRef(spreadRoot->transform()->Find("c2/c2g1")->gameObject()->GetComponent<Probe>());

  plain.scene().Destroy(plainRoot);
  spread.scene().DestroyOverFrames(spreadRoot);
  EXPECT_TRUE(rootRef) << "still there until the end of the frame";
  plain.Frame(1 / 60.0f);
  spread.Frame(1 / 60.0f);

  // Out of play at the end of the frame, in the same order, with the same scene left behind.
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(leafRef);
  EXPECT_TRUE(spreadHolder->transform()->children().empty());
  EXPECT_EQ(spread.scene().objectCount(), plain.scene().objectCount());
  EXPECT_EQ(RootNames(spread.scene()), RootNames(plain.scene()));
  EXPECT_EQ(Only(spreadLog, "OnDisable"), Only(plainLog, "OnDisable"));
  EXPECT_TRUE(Only(spreadLog, "OnDestroy").empty()) << "the frame that retires a tree frees none of it";
  EXPECT_EQ(spread.scene().objectsAwaitingFree(), 7u);

  spread.Frame(1 / 60.0f);
  EXPECT_EQ(spread.scene().objectsAwaitingFree(), 0u);
  EXPECT_EQ(Only(spreadLog, "OnDestroy"), Only(plainLog, "OnDestroy")) << "children before parents";
}

TEST(DestroyOverFrames, FreesAtMostABudgetPerFrameAndTheRestAtTearDown) {
  std::vector<std::string> log;
  {
    Engine engine;
    Scene& s = engine.scene();
    const size_t n = Scene::kFreedPerFrame * 2 + 5;
    GameObject* root = s.CreateGameObject("root");
    for (size_t i = 0; i + 1 < n; ++i) {
      Probe* p = s.CreateGameObject("o", root->transform())->AddComponent<Probe>();
      p->id = "o";
      p->log = &log;
    }
    s.DestroyOverFrames(root);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(s.objectsAwaitingFree(), n);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(s.objectsAwaitingFree(), n - Scene::kFreedPerFrame);
    EXPECT_EQ(Only(log, "OnDestroy").size(), Scene::kFreedPerFrame);
    s.DestroyOverFrames(s.CreateGameObject("second"));
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(s.objectsAwaitingFree(), n - 2 * Scene::kFreedPerFrame + 1);
  }
  // The engine going frees what was still waiting, with its OnDestroy.
  EXPECT_EQ(Only(log, "OnDestroy").size(), Scene::kFreedPerFrame * 2 + 4);
}
