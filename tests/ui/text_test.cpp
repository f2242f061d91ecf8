// Text layout: glyph quads from the TrueType fonts, the CJK fallback, wrapping and alignment.
#include <algorithm>

#include "engine/ui/font.h"
#include "tests/ui/ui_fixture.h"

namespace ui_test {
namespace {

// Checks text by laying out one label, running a frame and reading the glyph quads left in the
// draw list. The fixture builds each label on its own canvas, and the tests then compare quad
// edges, counts and atlas contents with positions worked out from the label's size. Quads reflect
// a change to text, overflow mode or window size only after the next Frame(), so every change is
// followed by one. A separate test feeds the UTF-8 decoder directly and needs no engine.
class TextLayout : public UiFixture {
 protected:
  engine::Text* MakeText(const std::string& s, engine::Vector2 size, engine::TextAnchor align, int fontSize = 60) {
    engine::GameObject* canvas = MakeCanvas("Canvas");
    engine::GameObject* go = scene().CreateGameObject("Label", canvas->transform());
    auto* t = go->AddComponent<engine::Text>();
    t->rectTransform()->set_sizeDelta(size);
    t->set_text(s);
    t->set_fontSize(fontSize);
    t->set_alignment(align);
    return t;
  }

  // The atlas pixels a quad samples hold some coverage.
  static bool QuadHasInk(const engine::UiQuad& q) {
    const engine::Texture2D& atlas = *q.texture;
    // Texture coordinates are fractions of the atlas, so multiplying by its size gives texels. The
    // upper bounds are exclusive, and an empty box returns false.
    const int x0 = static_cast<int>(q.u0 * static_cast<float>(atlas.width()));
    const int x1 = static_cast<int>(q.u1 * static_cast<float>(atlas.width()));
    const int y0 = static_cast<int>(q.v0 * static_cast<float>(atlas.height()));
    const int y1 = static_cast<int>(q.v1 * static_cast<float>(atlas.height()));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (atlas.GetPixel32(x, y).a > 128) return true;
    return false;
  }
};

struct LabelCase {
  const char* name;
  const char* text;
  // Spaces produce no quad: "Hello, World" has 12 characters but expects 11.
  size_t visibleGlyphs;
};

// WithParamInterface adds only the parameter, because TextLayout already derives from
// ::testing::Test and TestWithParam would bring in a second copy of that base.
class Labels : public TextLayout, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Labels, EveryCharacterBecomesAnInkedQuad) {
  const LabelCase& c = GetParam();
  engine::Text* t = MakeText(c.text, {1000, 200}, engine::TextAnchor::MiddleCenter);
  t->set_color({0.2f, 0.4f, 0.6f, 1});
  Frame();
  const auto& quads = drawList().quads();
  ASSERT_EQ(quads.size(), c.visibleGlyphs);
  EXPECT_EQ(t->missingGlyphs(), 0);
  const engine::Texture2D* atlas = ui_->defaultFont().atlas().get();
  // Inverted start values let the first quad set both edges.
  float left = 1e9f, right = -1e9f;
  for (const auto& q : quads) {
    EXPECT_EQ(q.texture, atlas);
    EXPECT_FLOAT_EQ(q.b, 0.6f);
    EXPECT_TRUE(QuadHasInk(q));
    // Glyphs are drawn 1:1 from the atlas: quad size equals the atlas box.
    EXPECT_NEAR(q.x1 - q.x0, (q.u1 - q.u0) * static_cast<float>(atlas->width()), 0.01f);
    left = std::min(left, q.x0);
    right = std::max(right, q.x1);
    // Centred vertically on the label's middle (960) within one line.
    EXPECT_GT(q.y1, 900);
    EXPECT_LT(q.y0, 1020);
  }
  // Centred horizontally on 540.
  EXPECT_NEAR((left + right) * 0.5f, 540, 6);
}

// The generator's strings become test name suffixes, so each must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Labels,
                         ::testing::Values(LabelCase{"ascii", "Hello, World", 11},
                                           LabelCase{"japanese", "すでに所持しています", 10},
                                           LabelCase{"chinese", "武器列表", 4},
                                           LabelCase{"mixed", "Level 3 クリア", 9}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TextLayout, WrapsAtWordsAndBetweenCjkCharacters) {
  engine::Text* t = MakeText("one two three four", {300, 600}, engine::TextAnchor::UpperLeft);
  Frame();
  // Lines: glyph centres more than half a line apart.
  auto rows = [&] {
    std::vector<float> centres;
    for (const auto& q : drawList().quads()) centres.push_back((q.y0 + q.y1) * 0.5f);
    std::sort(centres.begin(), centres.end());
    size_t n = centres.empty() ? 0 : 1;
    // Sorted centres within a row lie close together, so a gap above 30, half the font size of 60,
    // starts a new row. Centres 1160, 1165 and 1230 give gaps of 5 and 65, hence two rows.
    for (size_t i = 1; i < centres.size(); ++i)
      if (centres[i] - centres[i - 1] > 30) ++n;
    return n;
  };
  EXPECT_GE(rows(), 2u);
  float rightmost = 0;
  for (const auto& q : drawList().quads()) rightmost = std::max(rightmost, q.x1);
  EXPECT_LE(rightmost, 540 - 150 + 300 + 1);  // nothing crosses the right edge
  // Upper-left: the first line starts at the left edge, just under the top.
  const auto& first = drawList().quads().front();
  // The 300 x 600 label is centred on (540, 960), so its left edge is 540 - 150 = 390 and its top
  // 960 + 300 = 1260.
  EXPECT_NEAR(first.x0, 390, 8);
  EXPECT_GT(first.y1, 1260 - 60);

  t->set_text("日本語の文章を折り返します");
  Frame();
  EXPECT_GE(rows(), 2u);
  // The string has 13 characters and no spaces, so wrapping must neither drop nor repeat one.
  EXPECT_EQ(drawList().quads().size(), 13u);

  t->set_horizontalOverflow(engine::HorizontalWrapMode::Overflow);
  Frame();
  EXPECT_EQ(rows(), 1u);
}

TEST_F(TextLayout, FollowsTheCanvasScaleAndStaysSharp) {
  engine::Text* t = MakeText("A", {200, 200}, engine::TextAnchor::MiddleCenter, 100);
  Frame();
  ASSERT_EQ(drawList().quads().size(), 1u);
  // Kept as a number because the next Frame() redraws the list.
  const float fullHeight = drawList().quads()[0].y1 - drawList().quads()[0].y0;
  engine::Screen::Of(e()).SetWindowSize(540, 960);  // canvas scale 0.5
  Frame();
  ASSERT_EQ(drawList().quads().size(), 1u);
  const auto& q = drawList().quads()[0];
  EXPECT_NEAR(q.y1 - q.y0, fullHeight * 0.5f, 2);
  // Rasterised at the smaller size, not scaled down.
  EXPECT_NEAR(q.y1 - q.y0, (q.v1 - q.v0) * static_cast<float>(q.texture->height()), 0.01f);
  EXPECT_NE(t, nullptr);
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
  std::vector<char32_t> out;
  // C3 A9, E3 81 82 and F0 9F 98 80 are sequences of two, three and four bytes. FF can't occur in
  // UTF-8, so it alone becomes U+FFFD and decoding resumes at 'z'.
  engine::DecodeUtf8("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80\xFFz", out);
  EXPECT_EQ(out, (std::vector<char32_t>{U'a', U'\u00E9', U'\u3042', U'\U0001F600', 0xFFFD, U'z'}));
}

}  // namespace
}  // namespace ui_test
