// Rectangle layout and canvas scaling.
#include <cmath>

#include "engine/core/transform.h"
#include "tests/ui/ui_fixture.h"

namespace ui_test {
namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// One row of the table: the values set on a rectangle and the place where it must end up.
struct LayoutCase {
  const char* name;
  // Anchors are fractions of the parent, the pivot is a fraction of the rectangle itself, and the
  // other two are in canvas units. The size is the anchor span plus sizeDelta: for the stretched
  // case 1080 - 40 = 1040 wide.
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  // Lower left corner, then width and height, with y growing upwards. For the upper right case x =
  // 1080 - 20 - 200 = 860 and y = 1920 - 30 - 100 = 1790.
  Rect screen;  // expected on a 1080 × 1920 canvas at scale 1
};

class RectLayout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectangleOnScreen) {
  const LayoutCase& c = GetParam();
  engine::GameObject* canvas = MakeCanvas("Canvas");
  engine::GameObject* go = scene().CreateGameObject("Element", canvas->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->set_anchorMin(c.anchorMin);
  rt->set_anchorMax(c.anchorMax);
  rt->set_pivot(c.pivot);
  rt->set_sizeDelta(c.sizeDelta);
  rt->set_anchoredPosition(c.anchoredPosition);
  ui_->UpdateLayout();
  ExpectRect(rt->worldRect(), c.screen);
  // Placing the element moves its transform, and the anchored position has to read back unchanged
  // after that.
  EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition);
}

// The last argument turns the name of each row into the name of its test, so names must be unique
// and made of letters, digits and underscores. In the last row the pivot is the upper left corner:
// it lands at (545, 965), and the box hangs 50 below it, down to 915.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        LayoutCase{"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {490, 935, 100, 50}},
        LayoutCase{"lower_left_corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        LayoutCase{"upper_right_inset", {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100}, {860, 1790, 200, 100}},
        LayoutCase{"bottom_strip", {0, 0}, {1, 0.1f}, {.5f, 0}, {0, 0}, {0, 0}, {0, 0, 1080, 192}},
        LayoutCase{"inner_box", {.1f, .1f}, {.9f, .9f}, {.5f, .5f}, {0, 0}, {0, 0}, {108, 192, 864, 1536}},
        LayoutCase{"stretched_with_margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}, {20, 20, 1040, 1880}},
        LayoutCase{"pivot_off_centre", {.5f, .5f}, {.5f, .5f}, {0, 1}, {5, 5}, {100, 50}, {545, 915, 100, 50}}),
    [](const auto& p) { return std::string(p.param.name); });

class Layout : public UiFixture {};

TEST_F(Layout, ParentScaleAndNestingCarryThrough) {
  engine::GameObject* canvas = MakeCanvas("Canvas");
  engine::Image* parent = MakeImage(canvas, "Parent", {0, 0}, {100, 100});
  // Scales about the pivot in the middle, so the 100 × 100 parent grows to 200 × 200 around (540,
  // 960).
  parent->transform()->set_localScale({2, 2, 1});
  engine::GameObject* child = scene().CreateGameObject("Child", parent->transform());
  auto* rt = child->AddComponent<RectTransform>();
  rt->set_anchorMin({1, 1});
  rt->set_anchorMax({1, 1});
  rt->set_pivot({0, 0});
  rt->set_sizeDelta({10, 10});
  ui_->UpdateLayout();
  ExpectRect(parent->rectTransform()->worldRect(), {440, 860, 200, 200});
  // The child's lower left corner sits on the parent's scaled upper right corner, (640, 1060), and
  // its own 10 units also become 20 pixels.
  ExpectRect(rt->worldRect(), {640, 1060, 20, 20});
}

TEST_F(Layout, AnchoredElementsFollowTheScreenEdgesOnResize) {
  engine::GameObject* canvas = MakeCanvas("Canvas");
  // Set before the first pass. The resize below doubles only the width, so matching the height
  // keeps the scale at 1; matching the width would double it.
  canvas->GetComponent<engine::CanvasScaler>()->matchWidthOrHeight = 1;  // scale by height
  engine::GameObject* go = scene().CreateGameObject("Corner", canvas->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->set_anchorMin({1, 1});
  rt->set_anchorMax({1, 1});
  rt->set_pivot({1, 1});
  rt->set_sizeDelta({200, 100});
  rt->set_anchoredPosition({-20, -30});
  ui_->UpdateLayout();
  ExpectRect(rt->worldRect(), {860, 1790, 200, 100});

  engine::Screen::Of(e()).SetWindowSize(2160, 1920);
  ui_->UpdateLayout();
  // Measured from the new right edge: 2160 - 20 - 200 = 1940.
  ExpectRect(rt->worldRect(), {1940, 1790, 200, 100});
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{-20, -30}));
}

TEST_F(Layout, MovingTheTransformIsReadAsAnAnchoredMove) {
  engine::GameObject* canvas = MakeCanvas("Canvas");
  engine::Image* img = MakeImage(canvas, "Hand", {0, 0}, {100, 100});
  ui_->UpdateLayout();
  // World positions under a screen canvas are screen pixels.
  EXPECT_NEAR(img->transform()->position().x, 540, 0.01f);
  // Sets the world position directly, past the rectangle's own setters: 60 right of and 40 above
  // the centre. The anchored position shows it at once, before another layout pass.
  img->transform()->set_position({600, 1000, 0});
  EXPECT_NEAR(img->rectTransform()->anchoredPosition().x, 60, 0.01f);
  EXPECT_NEAR(img->rectTransform()->anchoredPosition().y, 40, 0.01f);
  // The pass must keep the move and not put the element back at the centre.
  ui_->UpdateLayout();
  ExpectRect(img->rectTransform()->worldRect(), {550, 950, 100, 100});
}

TEST_F(Layout, OffsetsAndSizeSettersKeepTheOtherEdges) {
  engine::GameObject* canvas = MakeCanvas("Canvas");
  engine::GameObject* go = scene().CreateGameObject("Panel", canvas->transform());
  auto* rt = go->AddComponent<RectTransform>();
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({1, 1});
  rt->set_sizeDelta({0, 0});
  rt->set_offsetMin({10, 20});
  // Moves only the upper right corner; the lower left one stays at (10, 20). The width becomes
  // 1080 - 10 - 30 = 1040 and the height 1920 - 20 - 40 = 1860.
  rt->set_offsetMax({-30, -40});
  ui_->UpdateLayout();
  ExpectRect(rt->worldRect(), {10, 20, 1040, 1860});
  // The anchors stay stretched across 1080 units, so a width of 500 takes a sizeDelta.x of 500 -
  // 1080 = -580.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
  EXPECT_NEAR(rt->rect().width, 500, 0.01f);
}

struct ScaleCase {
  int width, height;
  float match;
  float scale;
  // Rows that leave this out use match, where 0 follows the width and 1 the height. In the Expand
  // and Shrink rows match is 0 and the mode decides.
  engine::ScreenMatchMode mode = engine::ScreenMatchMode::MatchWidthOrHeight;
};

class CanvasScaling : public UiFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaling, ScalesToTheReferenceResolution) {
  const ScaleCase& c = GetParam();
  // The window gets its size before the canvas exists, so the first layout pass already works with
  // the size under test.
  engine::Screen::Of(e()).SetWindowSize(c.width, c.height);
  engine::GameObject* canvasObject = MakeCanvas("Canvas");
  canvasObject->GetComponent<engine::CanvasScaler>()->matchWidthOrHeight = c.match;
  canvasObject->GetComponent<engine::CanvasScaler>()->screenMatchMode = c.mode;
  // With zero size and anchors at both corners this image is as large as the canvas, which makes
  // the canvas area measurable on screen.
  engine::Image* full = MakeImage(canvasObject, "Full", {0, 0}, {0, 0});
  full->rectTransform()->set_anchorMin({0, 0});
  full->rectTransform()->set_anchorMax({1, 1});
  ui_->UpdateLayout();
  auto* canvas = canvasObject->GetComponent<engine::Canvas>();
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f);
  // The canvas covers the screen exactly, whatever the scale.
  ExpectRect(full->rectTransform()->worldRect(),
             {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
  // The canvas in its own units, that is, the window size divided by the scale.
  const engine::Rect units = canvasObject->GetComponent<RectTransform>()->rect();
  EXPECT_NEAR(units.width, static_cast<float>(c.width) / c.scale, 0.01f);
  // Expand: the reference layout fits inside whatever the shape; Shrink: the canvas fits inside it.
  if (c.mode == engine::ScreenMatchMode::Expand) {
    // For 400 × 1000 the canvas is 400 / 0.3704 = 1080 wide and 1000 / 0.3704 = 2700 high. The
    // 0.01 allows for float rounding on the side that fits exactly.
    EXPECT_GE(units.width, 1080 - 0.01f);
    EXPECT_GE(units.height, 1920 - 0.01f);
  } else if (c.mode == engine::ScreenMatchMode::Shrink) {
    // The same window gives 400 / 0.5208 = 768 by 1920 here.
    EXPECT_LE(units.width, 1080 + 0.01f);
    EXPECT_LE(units.height, 1920 + 0.01f);
  }
}

// Each window side is divided by its reference side. At match 0.5 the two ratios are blended by
// powers: for 1080 × 960 they are 1 and 0.5, and √(1 × 0.5) = 0.7071. Expand takes the smaller
// ratio and Shrink the larger: for 400 × 1000 those are 0.3704 and 0.5208.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScaling,
                         ::testing::Values(ScaleCase{1080, 1920, 0.5f, 1}, ScaleCase{540, 960, 0.5f, 0.5f},
                                           ScaleCase{1080, 960, 0, 1}, ScaleCase{1080, 960, 1, 0.5f},
                                           ScaleCase{1080, 960, 0.5f, 0.70710678f}, ScaleCase{2160, 3840, 0, 2},
                                           ScaleCase{400, 1000, 0, 0.37037037f, engine::ScreenMatchMode::Expand},
                                           ScaleCase{1200, 700, 0, 0.36458333f, engine::ScreenMatchMode::Expand},
                                           ScaleCase{540, 960, 0, 0.5f, engine::ScreenMatchMode::Expand},
                                           ScaleCase{400, 1000, 0, 0.52083333f, engine::ScreenMatchMode::Shrink}));

TEST_F(Layout, ImagesDrawBackToFrontAcrossCanvasesAndSiblings) {
  // The front canvas is created first on purpose of the check: if creation order decided, its red
  // quad would come first.
  engine::GameObject* front = MakeCanvas("Front", 5);
  engine::GameObject* back = MakeCanvas("Back", -1);
  MakeImage(front, "F", {0, 0}, {10, 10})->set_color(engine::Color::red());
  MakeImage(back, "B1", {0, 0}, {10, 10})->set_color(engine::Color::green());
  engine::Image* b2 = MakeImage(back, "B2", {0, 0}, {10, 10});
  b2->set_color(engine::Color::blue());
  engine::Image* hidden = MakeImage(back, "Hidden", {0, 0}, {10, 10});
  hidden->gameObject()->SetActive(false);
  Frame();
  // Four images exist but the inactive one adds no quad. The quads are listed in drawing order,
  // and the colours tell them apart.
  const auto& q = drawList().quads();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].g, 1.0f);  // B1
  EXPECT_EQ(q[1].b, 1.0f);  // B2, a later sibling, over B1
  EXPECT_EQ(q[2].r, 1.0f);  // the higher canvas last
  EXPECT_NEAR(q[2].x0, 535, 0.01f);
  EXPECT_NEAR(q[2].y1, 965, 0.01f);
}

TEST_F(Layout, SpritesMapTheirTextureRectangleAndNativeSize) {
  engine::GameObject* canvas = MakeCanvas("Canvas");
  auto tex = std::make_shared<engine::Texture2D>(64, 32);
  // The sprite takes x 16–48 of 64 and y 0–16 of 32, so u runs from 0.25 to 0.75 and v from 0 to
  // 0.5.
  auto sprite = std::make_shared<engine::Sprite>(tex, engine::Rect{16, 0, 32, 16});
  engine::Image* img = MakeImage(canvas, "Icon", {0, 0}, {1, 1});
  img->set_sprite(sprite);
  // Replaces the 1 × 1 size with the sprite's 32 × 16.
  img->SetNativeSize();
  img->transform()->set_localScale({-1, 1, 1});  // mirrored
  Frame();
  ASSERT_EQ(drawList().quads().size(), 1u);
  const engine::UiQuad& q = drawList().quads()[0];
  EXPECT_EQ(q.texture, tex.get());
  // Positive in spite of the negative scale: the corners stay ordered from left to right, and the
  // mirroring shows only in the swapped u values.
  EXPECT_NEAR(q.x1 - q.x0, 32, 0.01f);
  EXPECT_NEAR(q.y1 - q.y0, 16, 0.01f);
  // Mirrored: the left edge samples the sprite's right edge.
  EXPECT_NEAR(q.u0, 0.75f, 1e-5f);
  EXPECT_NEAR(q.u1, 0.25f, 1e-5f);
  EXPECT_NEAR(q.v1, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace ui_test
