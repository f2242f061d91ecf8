// The layout pass places only what changed, and each canvas keeps its list of graphics until the
// tree, an activation or a graphic below it changes.
#include <algorithm>

#include "engine/core/transform.h"
#include "tests/ui/ui_fixture.h"

namespace ui_test {
namespace {

using engine::GameObject;
using engine::Graphic;
using engine::Image;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// canvas ─ A (stretched, 40 in from each edge) ─ A1 (stretched, 10 in) ─ A2 (stretched, 10 in)
//        └ B (100 × 100 at the centre) ─ B1 (20 × 20 at B's upper right corner)
class LayoutPass : public UiFixture {
 protected:
  void SetUp() override {
    canvas_ = MakeCanvas("Canvas");
    a_ = Stretched(canvas_, "A", -80);
    a1_ = Stretched(a_->gameObject(), "A1", -20);
    a2_ = Stretched(a1_->gameObject(), "A2", -20);
    b_ = MakeImage(canvas_, "B", {0, 0}, {100, 100})->rectTransform();
    b1_ = MakeImage(b_->gameObject(), "B1", {0, 0}, {20, 20})->rectTransform();
    b1_->set_anchorMin({1, 1});
    b1_->set_anchorMax({1, 1});
    Frame();
    Frame();
  }

  RectTransform* Stretched(GameObject* parent, const char* name, float inset) {
    RectTransform* rt = MakeImage(parent, name, {0, 0}, {inset, inset})->rectTransform();
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    return rt;
  }

  engine::Canvas* canvas() { return canvas_->GetComponent<engine::Canvas>(); }
  // Elements placed by one more layout pass.
  std::size_t PlacedByPass() {
    const std::size_t before = ui_->elementsPlaced();
    ui_->UpdateLayout();
    return ui_->elementsPlaced() - before;
  }
  bool Drawn(const RectTransform* rt) {
    const auto& g = canvas()->graphics();
    return std::any_of(g.begin(), g.end(), [&](const Graphic* x) { return x->gameObject() == rt->gameObject(); });
  }

  GameObject* canvas_ = nullptr;
  RectTransform *a_ = nullptr, *a1_ = nullptr, *a2_ = nullptr, *b_ = nullptr, *b1_ = nullptr;
};

TEST_F(LayoutPass, FramesWithoutChangePlaceNothingAndKeepTheGraphics) {
  const std::size_t placed = ui_->elementsPlaced();
  const std::size_t gathered = canvas()->graphicsGatherings();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(ui_->elementsPlaced(), placed);
  EXPECT_EQ(canvas()->graphicsGatherings(), gathered);
  EXPECT_EQ(canvas()->graphics().size(), 5u);
  // A direct move of the Transform is kept as it is, without a new placement.
  b_->transform()->set_localPosition({30, 40, 0});
  EXPECT_EQ(PlacedByPass(), 0u);
  ExpectRect(b_->worldRect(), {540 + 30 - 50, 960 + 40 - 50, 100, 100});
  EXPECT_EQ(b_->anchoredPosition(), (Vector2{30, 40}));
}

TEST_F(LayoutPass, AChangeOfOneElementPlacesWhatDependsOnIt) {
  // A's size feeds its stretched children down to A2; B's branch is untouched.
  a_->set_sizeDelta({-280, -280});
  EXPECT_EQ(PlacedByPass(), 3u);
  ExpectRect(a2_->worldRect(), {160, 160, 1080 - 320, 1920 - 320});
  // A move of B leaves B1's parent rectangle as it was: only B is placed.
  b_->set_anchoredPosition({100, 0});
  EXPECT_EQ(PlacedByPass(), 1u);
  ExpectRect(b1_->worldRect(), {640 + 50 - 10, 960 + 50 - 10, 20, 20});
  // A new pivot moves B's rectangle in its own space, so B1 follows.
  b_->set_pivot({0, 0});
  EXPECT_EQ(PlacedByPass(), 2u);
  ExpectRect(b1_->worldRect(), {640 + 100 - 10, 960 + 100 - 10, 20, 20});
  // So does a new screen size, through the canvas.
  engine::Screen::Of(e()).SetWindowSize(1920, 1080);
  ui_->UpdateLayout();
  EXPECT_EQ(PlacedByPass(), 0u);
  const float s = canvas()->scaleFactor();
  ExpectRect(a_->worldRect(), {140 * s, 140 * s, 1920 - 280 * s, 1080 - 280 * s});
}

TEST_F(LayoutPass, AnElementHiddenWhileItsParentChangedIsPlacedWhenShown) {
  a2_->gameObject()->SetActive(false);
  a1_->set_sizeDelta({-100, -100});
  ui_->UpdateLayout();
  EXPECT_FALSE(Drawn(a2_));
  a2_->gameObject()->SetActive(true);
  EXPECT_EQ(PlacedByPass(), 1u);
  EXPECT_TRUE(Drawn(a2_));
  ExpectRect(a2_->worldRect(), {40 + 50 + 10, 40 + 50 + 10, 1080 - 200, 1920 - 200});
}

TEST_F(LayoutPass, TheGraphicsListFollowsTheTree) {
  const auto order = [&] {
    std::vector<std::string> names;
    for (const Graphic* g : canvas()->graphics()) names.push_back(g->gameObject()->name());
    return names;
  };
  using Names = std::vector<std::string>;
  ASSERT_EQ(order(), (Names{"A", "A1", "A2", "B", "B1"}));

  // Re-parented: drawn in its new place, and placed in its new parent.
  b1_->transform()->SetParent(a2_->transform(), false);
  ui_->UpdateLayout();
  EXPECT_EQ(order(), (Names{"A", "A1", "A2", "B1", "B"}));
  ExpectRect(b1_->worldRect(), {1080 - 60 - 10, 1920 - 60 - 10, 20, 20});

  b_->transform()->SetAsFirstSibling();
  ui_->UpdateLayout();
  EXPECT_EQ(order(), (Names{"B", "A", "A1", "A2", "B1"}));

  a1_->gameObject()->SetActive(false);
  ui_->UpdateLayout();
  EXPECT_EQ(order(), (Names{"B", "A"}));
  a1_->gameObject()->SetActive(true);

  a_->GetComponent<Image>()->set_enabled(false);
  ui_->UpdateLayout();
  EXPECT_EQ(order(), (Names{"B", "A1", "A2", "B1"}));

  // Inside one frame a behaviour goes and a graphic comes: the object's count of components ends
  // as it was, yet the new graphic is drawn.
  auto* swap = b_->gameObject()->AddComponent<Probe>();
  swap->onUpdate = [&, swap] {
    scene().Destroy(swap);
    b_->gameObject()->AddComponent<engine::Text>()->set_text("new");
  };
  Frame();
  EXPECT_EQ(order(), (Names{"B", "B", "A1", "A2", "B1"}));
  EXPECT_NE(dynamic_cast<engine::Text*>(canvas()->graphics()[1]), nullptr);

  scene().Destroy(a_->gameObject());
  Frame();
  EXPECT_EQ(order(), (Names{"B", "B"}));

  // A copy starts unplaced and is placed in its own parent.
  GameObject* copy = scene().Instantiate(*b_->gameObject(), canvas_->transform());
  auto* copyRect = copy->GetComponent<RectTransform>();
  copyRect->transform()->SetAsFirstSibling();
  EXPECT_EQ(PlacedByPass(), 1u);
  EXPECT_EQ(order(), (Names{"B(Clone)", "B(Clone)", "B", "B"}));
  ExpectRect(copyRect->worldRect(), b_->worldRect());
}

}  // namespace
}  // namespace ui_test
