// Pools of template copies: what a copy handed back reads as through references made before, how
// a copy is reused, and what happens when a copy or the pool goes for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object_pool.h"

using namespace engine;

namespace {

// Follows pooled copies of a template through being handed out, handed back, reused and finally
// destroyed. The fixture builds an inactive template with a Part on its root and on its child, and
// sets up a pool that places copies under a common parent. Each Part counts its callbacks, which
// tells a reused copy from a new one: a reused copy is enabled again but not awakened again.
// Copies go back either at once through ReturnToPool or at the end of the frame through Destroy.
class Part : public ComponentBase<Part> {
 public:
  Ref<Part> sibling;  // wiring inside the copied tree
  Ref<GameObject> outside;
  int awakes = 0, enables = 0, starts = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override { ++enables; }
  void Start() override { ++starts; }
};

class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene& s = engine.scene();
    outside = s.CreateGameObject("outside");
    parent = s.CreateGameObject("parent");
    tmpl = s.CreateGameObject("Shot");
    // Keeps the template's own parts asleep and makes its copies arrive inactive, which is why
    // Take activates them.
    tmpl->SetActive(false);
    tmpl->set_layer(3);
    GameObject* child = s.CreateGameObject("Child", tmpl->transform());
    Part* root = tmpl->AddComponent<Part>();
    Part* leaf = child->AddComponent<Part>();
    root->sibling = leaf;
    root->outside = outside;
    pool.Setup(s, tmpl, parent->transform());
  }
  GameObject* Take() {
    GameObject* go = pool.Get({1, 2, 3}, Quaternion::identity());
    go->SetActive(true);
    return go;
  }

  // Declared before the pool, so it is destroyed after it and the scene outlives the pool that
  // uses it.
  Engine engine;
  GameObject* outside = nullptr;
  GameObject* parent = nullptr;
  GameObject* tmpl = nullptr;
  ObjectPool pool;
};

TEST_F(ObjectPoolTest, WarmCopiesStayAsleepUntilHandedOut) {
  pool.Warm(3);
  EXPECT_EQ(pool.waiting(), 3u);
  for (Transform* c : parent->transform()->children()) {
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(c->gameObject()->GetComponent<Part>()->awakes, 0);
  }
  GameObject* go = Take();
  Part* part = go->GetComponent<Part>();
  EXPECT_EQ(part->awakes, 1);
  EXPECT_EQ(part->enables, 1);
  EXPECT_EQ(go->transform()->parent(), parent->transform());
  EXPECT_EQ(go->transform()->position(), (Vector3{1, 2, 3}));
  // The total counts waiting and handed-out copies together: after one is taken from three, two
  // wait and one is out.
  EXPECT_EQ(pool.copies(), 3u);
  EXPECT_EQ(pool.handedOut(), 1u);
}

TEST_F(ObjectPoolTest, ACopyHandedBackReadsAbsentThroughEveryEarlierReference) {
  GameObject* go = Take();
  Part* part = go->GetComponent<Part>();
  Ref<GameObject> object(go);
  Ref<Part> component(part);
  Ref<Part> copied = component;                   // a copy of a reference made before the return
  Ref<Component> widened(component);              // and a converted one
  Ref<Part> wiring = part->sibling;               // a reference taken from the copy's own wiring
  Ref<GameObject> child(part->sibling->gameObject());

  engine.scene().Destroy(go);
  EXPECT_TRUE(object) << "as with destruction, the copy goes at the end of the frame";
  engine.Frame(0.02f);
  for (bool present : {bool(object), bool(component), bool(copied), bool(widened), bool(wiring), bool(child)})
    EXPECT_FALSE(present);
  EXPECT_EQ(object.get(), nullptr);
  // The raw pointer can still be used because the pool kept the object; just the references made
  // earlier read as absent.
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(pool.waiting(), 1u);

  // Handed out again: the same object, still absent through the old references, present through
  // new ones, and its own wiring still leads inside the copy.
  GameObject* again = Take();
  // One copy exists and it is waiting, so the pool must hand out that one again.
  ASSERT_EQ(again, go);
  EXPECT_FALSE(object);
  EXPECT_FALSE(component);
  EXPECT_FALSE(wiring);
  EXPECT_TRUE(Ref<GameObject>(again));
  ASSERT_TRUE(part->sibling);
  EXPECT_EQ(part->sibling->gameObject()->transform()->parent(), again->transform());
  EXPECT_EQ(part->outside.get(), outside);
  // Each Take enables the copy, giving two, while Awake belongs to the first activation alone.
  EXPECT_EQ(part->enables, 2);
  EXPECT_EQ(part->awakes, 1);
}

TEST_F(ObjectPoolTest, ReturnToPoolHidesAtOnceAndManyShowingsReuseOneCopy) {
  for (int i = 0; i < 100; ++i) {
    GameObject* go = Take();
    Ref<GameObject> ref(go);
    // Scale and layer are changed on every pass so that leftovers would show in the checks after
    // the loop.
    go->transform()->set_localScale({5, 5, 5});
    go->set_layer(9);
    if (i % 2) {
      go->ReturnToPool();
      EXPECT_FALSE(ref);
    } else {
      engine.scene().Destroy(go);
    }
    // A copy passed to Destroy goes back when the frame ends. Without this frame the next Take
    // would find none waiting and the pool would grow past one copy.
    engine.Frame(0.02f);
  }
  EXPECT_EQ(pool.copies(), 1u);
  // Calls Get rather than Take, to see the copy before anything activates it.
  GameObject* go = pool.Get({}, Quaternion::identity());
  EXPECT_EQ(go->layer(), 3) << "a copy starts with the template's layer and scale";
  EXPECT_EQ(go->transform()->localScale(), (Vector3{1, 1, 1}));
  EXPECT_FALSE(go->activeSelf()) << "an inactive template's copies are activated by the caller";
}

TEST_F(ObjectPoolTest, ACopyReturnedBeforeItStartedStartsWhenShownAgain) {
  GameObject* go = Take();
  go->ReturnToPool();
  // Start was still due when the copy went back; this frame shows that it does not run while the
  // copy is inactive.
  engine.Frame(0.02f);
  EXPECT_EQ(go->GetComponent<Part>()->starts, 0);
  Take();
  engine.Frame(0.02f);
  EXPECT_EQ(go->GetComponent<Part>()->starts, 1);
}

TEST_F(ObjectPoolTest, CopiesThatGoForGoodLeaveThePoolAndOutliveIt) {
  pool.Warm(2);
  Take();
  // One copy is handed out and one is waiting, both under this parent, so destroying it takes both
  // and the pool must forget them.
  engine.scene().Destroy(parent);
  engine.Frame(0.02f);
  EXPECT_EQ(pool.copies(), 0u);
  EXPECT_EQ(pool.waiting(), 0u);

  // The earlier parent is gone by now, so the second pool needs a new one; the template lies
  // outside that parent and still exists.
  auto* kept = engine.scene().CreateGameObject("kept");
  GameObject* survivor = nullptr;
  {
    ObjectPool shortLived;
    shortLived.Setup(engine.scene(), tmpl, kept->transform());
    survivor = shortLived.Get({}, Quaternion::identity());
  }
  Ref<GameObject> ref(survivor);
  // The pool's end cleared the link back to it, so the Destroy below removes the copy for good
  // instead of handing it back.
  EXPECT_EQ(survivor->recycler(), nullptr);
  engine.scene().Destroy(survivor);
  engine.Frame(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(kept->transform()->children().empty()) << "without its pool a copy is destroyed";
}

}  // namespace
