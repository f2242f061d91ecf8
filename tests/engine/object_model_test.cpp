// The scene object model: lifecycle order, activation, copies of templates, end-of-frame
// destruction and references that read as absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/template_copy.h"

using namespace engine;

namespace {

// Checks the scene object model by driving an engine frame by frame and looking at what its
// components saw. Probe appends "id:callback" strings through this pointer to the running test's
// list, and comparing the whole list checks order, missing calls and extra calls at once. The copy
// tests build an inactive template, wire references inside and outside it, then follow the same
// references from the copy. The destruction and spawning tests clear the list before a frame, so
// that it holds just what that frame caused.
std::vector<std::string>* g_events = nullptr;

class Probe : public ComponentBase<Probe> {
 public:
  std::string id = "p";
  Ref<GameObject> target;     // may point inside or outside a template
  Ref<Probe> sibling;
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  // The null test matters at teardown: the fixture's engine is destroyed after TearDown has
  // cleared the pointer, so callbacks from that late destruction are dropped.
  void Log(const char* what) {
    if (g_events) g_events->push_back(id + ":" + what);
  }
};

class ObjectModelTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }
  std::vector<std::string> events;
  Engine engine;
};

TEST_F(ObjectModelTest, LifecycleRunsInOrderAndStartPrecedesFirstUpdate) {
  GameObject* go = engine.scene().CreateGameObject("a");
  go->AddComponent<Probe>();
  // The test runs no frame before this, so Awake and OnEnable must have run inside AddComponent.
  EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable"}));
  events.clear();
  engine.Frame(0.02f);  // exactly one fixed step is due
  EXPECT_EQ(events, (std::vector<std::string>{"p:Start", "p:FixedUpdate", "p:Update", "p:LateUpdate"}));
}

TEST_F(ObjectModelTest, ActivationPropagatesToChildrenAndAwakeWaitsForActivation) {
  Scene& s = engine.scene();
  GameObject* parent = s.CreateGameObject("parent");
  parent->SetActive(false);
  GameObject* child = s.CreateGameObject("child", parent->transform());
  // The id is set after AddComponent returns, yet later events read "c:" because Awake is held
  // back until the parent is activated.
  child->AddComponent<Probe>()->id = "c";
  EXPECT_TRUE(events.empty()) << "no Awake while the parent is inactive";
  // activeSelf is the child's own flag and stays true; activeInHierarchy also depends on the
  // parent.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  parent->SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  events.clear();
  parent->SetActive(false);
  EXPECT_EQ(events, (std::vector<std::string>{"c:OnDisable"}));
  events.clear();
  engine.Frame(1 / 60.0f);
  EXPECT_TRUE(events.empty()) << "inactive components get no callbacks";
  // The default search skips inactive objects; passing true includes them.
  EXPECT_EQ(child->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_NE(child->GetComponentInChildren<Probe>(true), nullptr);
}

TEST_F(ObjectModelTest, CopyPointsInternalReferencesIntoTheCopy) {
  Scene& s = engine.scene();
  GameObject* outside = s.CreateGameObject("outside");
  GameObject* tmpl = s.CreateGameObject("Enemy");
  // Deactivated before any component is added, so the template's own probes do not wake and log.
  tmpl->SetActive(false);
  GameObject* hand = s.CreateGameObject("Hand", tmpl->transform());
  hand->transform()->set_localPosition({1, 2, 3});
  auto* root = tmpl->AddComponent<Probe>();
  auto* handProbe = hand->AddComponent<Probe>();
  // Three links with different expected outcomes: two lead inside the template and must follow the
  // copy, while the hand's target leads outside and must stay as it is.
  root->target = hand;
  root->sibling = handProbe;
  handProbe->target = outside;
  root->id = "tmpl";

  GameObject* copy = s.Instantiate(*tmpl, Vector3{10, 0, 0}, Quaternion::identity());
  copy->SetActive(true);
  auto* copyRoot = copy->GetComponent<Probe>();
  Transform* copyHand = copy->transform()->Find("Hand");
  ASSERT_NE(copyHand, nullptr);
  EXPECT_EQ(copy->name(), "Enemy(Clone)");
  EXPECT_EQ(copyRoot->id, "tmpl") << "authored values are copied";
  EXPECT_EQ(copyRoot->target.get(), copyHand->gameObject()) << "inside reference remapped";
  EXPECT_EQ(copyRoot->sibling.get(), copyHand->gameObject()->GetComponent<Probe>());
  EXPECT_EQ(copyHand->gameObject()->GetComponent<Probe>()->target.get(), outside) << "outside reference kept";
  EXPECT_EQ(root->target.get(), hand) << "the template is untouched";
  // The root is placed at (10, 0, 0) unrotated and the hand keeps its local (1, 2, 3), so its
  // world position is (11, 2, 3).
  Vector3 p = copyHand->position();
  EXPECT_FLOAT_EQ(p.x, 11);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 3);
}

// A component whose references were added with no other edit: every way of holding a Ref is
// re-linked by the copy itself.
struct Links {
  Ref<GameObject> object;
  Ref<Component> component;
};
// Holds references directly, through a base type, in a vector, inside a nested struct and in a
// FreshOnCopy wrapper, with no code here that tells the copy where they are.
class Wiring : public ComponentBase<Wiring> {
 public:
  Ref<Probe> later;                // a component copied after this one
  Ref<Component> asBase;           // a derived component held through its base
  std::vector<Ref<GameObject>> list;
  Links nested;
  Ref<GameObject> outside;
  FreshOnCopy<Ref<GameObject>> perInstance;  // not copied at all
};

TEST_F(ObjectModelTest, EveryReferenceOfACopiedComponentIsRelinkedWithoutAList) {
  Scene& s = engine.scene();
  GameObject* outside = s.CreateGameObject("outside");
  GameObject* tmpl = s.CreateGameObject("Tmpl");
  tmpl->SetActive(false);
  auto* w = tmpl->AddComponent<Wiring>();
  GameObject* a = s.CreateGameObject("A", tmpl->transform());
  GameObject* b = s.CreateGameObject("B", a->transform());
  auto* probe = b->AddComponent<Probe>();
  w->later = probe;
  w->asBase = Ref<Probe>(probe);
  // Inside, outside and inside again, so relinking must decide for each element rather than for
  // the list as a whole.
  w->list = {Ref<GameObject>(a), Ref<GameObject>(outside), Ref<GameObject>(b)};
  w->nested = {b, b->transform()};
  w->outside = outside;
  w->perInstance.value = a;

  GameObject* copy = s.Instantiate(*tmpl);
  auto* cw = copy->GetComponent<Wiring>();
  GameObject* ca = copy->transform()->Find("A")->gameObject();
  GameObject* cb = copy->transform()->Find("A/B")->gameObject();
  ASSERT_NE(cw, w);
  EXPECT_EQ(cw->later.get(), cb->GetComponent<Probe>());
  EXPECT_EQ(cw->asBase.get(), cb->GetComponent<Probe>());
  EXPECT_EQ(cw->list[0].get(), ca);
  EXPECT_EQ(cw->list[1].get(), outside);
  EXPECT_EQ(cw->list[2].get(), cb);
  EXPECT_EQ(cw->nested.object.get(), cb);
  EXPECT_EQ(cw->nested.component.get(), cb->transform());
  EXPECT_EQ(cw->outside.get(), outside);
  // The template's wrapper holds A, so an empty one here shows that the value was neither kept nor
  // relinked.
  EXPECT_FALSE(cw->perInstance.value);
  // The template keeps its own links, and a copied reference dies with the copy, not the template.
  EXPECT_EQ(w->later.get(), probe);
  EXPECT_EQ(w->list[2].get(), b);
  // Removes the copy at once, without waiting for a frame, so the next check can show that the
  // template's link does not depend on it.
  s.DestroyImmediate(copy);
  EXPECT_EQ(w->nested.object.get(), b);
}

// A plain pointer cannot follow a copy; the copy check finds it by address.
class PlainPointerHolder : public ComponentBase<PlainPointerHolder> {
 public:
  // Clone carries this address over unchanged, so a copy of a holder that points at the template's
  // child still points into the template.
  GameObject* child = nullptr;
  Ref<GameObject> linked;
};

TEST_F(ObjectModelTest, CopyCheckFindsPlainPointersIntoTheTemplate) {
  Scene& s = engine.scene();
  GameObject* tmpl = s.CreateGameObject("Tmpl");
  tmpl->SetActive(false);
  GameObject* child = s.CreateGameObject("Child", tmpl->transform());
  GameObject* outside = s.CreateGameObject("outside");
  // Serves as the child's counterpart, which lets the test pair objects by hand instead of going
  // through Instantiate.
  GameObject* childCopy = s.CreateGameObject("ChildCopy");
  auto* holder = tmpl->AddComponent<PlainPointerHolder>();
  holder->linked = child;  // re-linked, so never reported
  struct Case {
    GameObject* plain;
    bool reported;
  };
  for (const Case& c : {Case{nullptr, false}, Case{outside, false}, Case{child, true}}) {
    holder->child = c.plain;
    TemplateCopy copying(*tmpl);
    // The clone is owned by this pointer and belongs to no game object; it goes at the end of each
    // pass, so the cases do not affect one another.
    std::unique_ptr<Component> copy = holder->Clone();
    // Both pairs are registered before Relink, which needs them to turn the linked reference from
    // the child to its counterpart. The check comes last, when the plain pointer is the one member
    // that can still lead into the template.
    copying.Pair(*holder, *copy);
    copying.Pair(*child, *childCopy);
    copying.AddCopiedComponent(*copy);
    copying.Relink();
    const auto found = copying.CheckPlainPointers();
    ASSERT_EQ(found.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_NE(found[0].component.find("PlainPointerHolder"), std::string::npos);
      // The reported offset counts bytes from the start of the component, so both addresses are
      // taken from the clone and subtracted.
      const auto* base = reinterpret_cast<const char*>(copy.get());
      const auto* member = reinterpret_cast<const char*>(&static_cast<PlainPointerHolder&>(*copy).child);
      EXPECT_EQ(found[0].offset, static_cast<std::size_t>(member - base));
    }
  }
}

TEST_F(ObjectModelTest, DestructionTakesEffectAtEndOfFrameAndRefsReadAbsent) {
  Scene& s = engine.scene();
  GameObject* go = s.CreateGameObject("doomed");
  GameObject* child = s.CreateGameObject("child", go->transform());
  // Held on the child, to show that destroying the parent takes its descendants and their
  // components too.
  Ref<Probe> probe(child->AddComponent<Probe>());
  Ref<GameObject> ref(go);
  s.Destroy(go);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_TRUE(go->destroying());
  events.clear();
  // At 1/60, about 0.0167 s, the frame is shorter than the 0.02 s fixed step, which is why no
  // FixedUpdate appears in the list below.
  engine.Frame(1 / 60.0f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probe);
  EXPECT_EQ(probe.get(), nullptr);
  // The object lives out the frame in which destruction was asked for, then goes.
  EXPECT_EQ(events, (std::vector<std::string>{"p:Start", "p:Update", "p:LateUpdate", "p:OnDisable", "p:OnDestroy"}));
  events.clear();
  engine.Frame(1 / 60.0f);
  EXPECT_TRUE(events.empty());
}

TEST_F(ObjectModelTest, ComponentsAddedDuringUpdateStartNextFrame) {
  struct Spawner : ComponentBase<Spawner> {
    bool done = false;
    void Update() override {
      // Without this guard the second frame would add another probe, whose Awake and OnEnable
      // would spoil the expected list.
      if (done) return;
      done = true;
      gameObject()->AddComponent<Probe>();
    }
  };
  engine.scene().CreateGameObject("s")->AddComponent<Spawner>();
  engine.Frame(0.005f);  // too short for a fixed step
  EXPECT_EQ(events, (std::vector<std::string>{"p:Awake", "p:OnEnable"})) << "no Update in the frame it was added";
  events.clear();
  // The two frames add up to 0.01 s, still short of a fixed step, so Start is followed directly by
  // Update.
  engine.Frame(0.005f);
  EXPECT_EQ(events, (std::vector<std::string>{"p:Start", "p:Update", "p:LateUpdate"}));
}

TEST_F(ObjectModelTest, SetParentKeepsWorldPoseAndFindsByTagAndPath) {
  Scene& s = engine.scene();
  GameObject* a = s.CreateGameObject("a");
  a->transform()->set_position({5, 0, 0});
  a->transform()->set_eulerAngles({0, 90, 0});
  GameObject* b = s.CreateGameObject("b");
  b->transform()->set_position({5, 0, 1});
  b->set_tag("Player");
  // Reparenting keeps the world pose and recomputes the local one: b lies (0, 0, 1) from a in
  // world space, which becomes (-1, 0, 0) in a's turned frame.
  b->transform()->SetParent(a->transform());
  Vector3 local = b->transform()->localPosition();
  EXPECT_NEAR(local.x, -1, 1e-5);  // a's +x points along world -z after the 90-degree turn
  EXPECT_NEAR(local.z, 0, 1e-5);
  EXPECT_NEAR(b->transform()->position().z, 1, 1e-5);
  EXPECT_EQ(s.FindWithTag("Player"), b);
  EXPECT_EQ(a->transform()->Find("b"), b->transform());
  // The search begins at the object itself, so it finds b's own transform before a's.
  EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
}

}  // namespace

namespace {

TEST(EngineTeardown, ComponentsReachTheSceneWhileTheEngineGoes) {
  struct ReachesScene : engine::ComponentBase<ReachesScene> {
    // Points at a flag declared outside the engine's scope, because OnDestroy writes through it
    // while the engine is being destroyed. It must be set before then, as OnDestroy does not test
    // it for null.
    bool* sawScene = nullptr;
    void OnDestroy() override { *sawScene = engine().scene().objectCount() > 0; }
  };
  bool saw = false;
  {
    engine::Engine e;
    e.scene().CreateGameObject("a")->AddComponent<ReachesScene>()->sawScene = &saw;
  }
  EXPECT_TRUE(saw);
}

}  // namespace
