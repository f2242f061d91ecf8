// Typed component lookups answer what dynamic_cast answers, including handler interfaces that sit
// at an offset inside the component, on the first question and on every later one.
#include "engine/core/component_cast.h"
#include "tests/ui/ui_fixture.h"

namespace ui_test {
namespace {

class ITapped {
 public:
  virtual ~ITapped() = default;
  virtual int Tapped() = 0;
};

class Plain : public engine::ComponentBase<Plain> {
 public:
  long padding[3] = {};
};

// The interface comes second, so its part is not at the start of the object.
class Tappable : public engine::ComponentBase<Tappable>, public ITapped {
 public:
  int Tapped() override { return ++taps; }
  int taps = 0;
};

class SubTappable final : public engine::ComponentBase<SubTappable, Tappable> {
 public:
  int Tapped() override { return taps += 10; }
};

template <class T>
void ExpectSameAsDynamicCast(engine::Component* c, const char* what) {
  T* expected = dynamic_cast<T*>(c);
  for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(engine::ComponentCast<T>(c), expected) << what << ", question " << ask;
}

class ComponentLookup : public UiFixture {};

TEST_F(ComponentLookup, CastsAgreeWithDynamicCast) {
  engine::GameObject* go = scene().CreateGameObject("Thing");
  engine::Component* parts[] = {go->AddComponent<Plain>(), go->AddComponent<Tappable>(),
                                go->AddComponent<SubTappable>(), go->AddComponent<engine::Image>(),
                                go->transform()};
  for (engine::Component* c : parts) {
    const char* what = typeid(*c).name();
    ExpectSameAsDynamicCast<Plain>(c, what);
    ExpectSameAsDynamicCast<Tappable>(c, what);
    ExpectSameAsDynamicCast<SubTappable>(c, what);
    ExpectSameAsDynamicCast<ITapped>(c, what);
    ExpectSameAsDynamicCast<engine::Graphic>(c, what);
    ExpectSameAsDynamicCast<engine::Image>(c, what);
    ExpectSameAsDynamicCast<engine::RectTransform>(c, what);
    ExpectSameAsDynamicCast<engine::Transform>(c, what);
  }
  EXPECT_EQ(engine::ComponentCast<ITapped>(static_cast<engine::Component*>(nullptr)), nullptr);
}

TEST_F(ComponentLookup, GetComponentFindsBasesAndInterfacesInOrder) {
  engine::GameObject* go = scene().CreateGameObject("Thing");
  go->AddComponent<Plain>();
  auto* sub = go->AddComponent<SubTappable>();
  auto* tappable = go->AddComponent<Tappable>();

  EXPECT_EQ(go->GetComponent<Tappable>(), sub);
  ITapped* first = go->GetComponent<ITapped>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Tapped(), 10);  // the interface part of the same object, not a neighbour
  std::vector<ITapped*> all;
  go->GetComponents(all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]->Tapped(), 1);
  EXPECT_EQ(tappable->taps, 1);

  scene().Destroy(sub);
  Frame();
  EXPECT_EQ(go->GetComponent<ITapped>(), static_cast<ITapped*>(tappable));
  EXPECT_EQ(go->GetComponent<SubTappable>(), nullptr);
}

}  // namespace
}  // namespace ui_test
