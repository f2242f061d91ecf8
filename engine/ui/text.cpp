/*
 * Decodes UTF-8 text, breaks it into lines and adds one quad per visible glyph to the draw list.
 * Populate works in screen pixels: it derives the pixel size from the Transform's scale and calls
 * Layout only when one of the remembered inputs has changed. Layout leaves glyph boxes relative to
 * the rectangle's lower-left corner, so moving an element reuses them. The font's atlas generation
 * is among those inputs because clearing the atlas invalidates the stored texture coordinates.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

constexpr size_t kNoBreak = static_cast<size_t>(-1);

// Scripts written without spaces: a line may break between any two of their characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Halves go up for negative values too: -1.5 gives -1, where std::round would give -2.
float Round(float v) { return std::floor(v + 0.5f); }

}  // namespace

void DecodeUtf8(const std::string& text, std::vector<char32_t>& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    // A malformed or cut-off sequence yields this replacement character and uses up one byte, so
    // decoding resumes at the next byte. The valid pair C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      cp = (static_cast<char32_t>(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 0xE && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      cp = (static_cast<char32_t>(c & 0x0F) << 12) | (static_cast<char32_t>(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 &&
               (s[i + 3] & 0xC0) == 0x80) {
      cp = (static_cast<char32_t>(c & 0x07) << 18) | (static_cast<char32_t>(s[i + 1] & 0x3F) << 12) |
           (static_cast<char32_t>(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
      len = 4;
    }
    out.push_back(cp);
    i += len;
  }
}

Text::Text(const Text& o)
    : ComponentBase(o), text_(o.text_), fontSize_(o.fontSize_), alignment_(o.alignment_), wrap_(o.wrap_),
      lineSpacing_(o.lineSpacing_), font_(o.font_) {}

void Text::set_text(std::string t) {
  // Setting the same text again leaves the version alone, so the existing layout stays usable.
  if (t == text_) return;
  text_ = std::move(t);
  ++textVersion_;
}

Font* Text::ResolveFont() {
  if (font_) return font_.get();
  if (!gameObject()) return nullptr;
  return &UiSystem::Of(engine()).defaultFont();
}

void Text::Layout(Font& font, int px, float w, float h, bool wrap) {
  if (laidVersion_ != textVersion_) DecodeUtf8(text_, codepoints_);
  const size_t n = codepoints_.size();
  advances_.resize(n);
  missing_ = 0;
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = codepoints_[i];
    if (cp == '\n') {
      advances_[i] = 0;
      continue;
    }
    const GlyphInfo& g = font.GetGlyph(cp, px);
    advances_[i] = g.advance;
    if (!g.found) ++missing_;
  }

  lines_.clear();
  // The last possible break: the line would end at `brEnd` with width `brWidth`, and the next one
  // would begin at `brNext`. After a space the two indices differ by one, which drops the space.
  size_t start = 0, brEnd = kNoBreak, brNext = 0;
  float x = 0, brWidth = 0;
  for (size_t i = 0; i < n; ++i) {
    const char32_t cp = codepoints_[i];
    if (cp == '\n') {
      lines_.push_back({start, i, x});
      start = i + 1;
      x = 0;
      brEnd = kNoBreak;
      continue;
    }
    const float adv = advances_[i];
    // Requiring i > start puts at least one character on every wrapped line, so a box narrower
    // than a glyph still makes progress. The small margin absorbs rounding in the summed advances.
    if (wrap && i > start && x + adv > w + 0.01f) {
      if (cp == ' ') {
        lines_.push_back({start, i, x});
        start = i + 1;
        x = 0;
        brEnd = kNoBreak;
        continue;
      }
      // Goes back to the last break and measures again what moves down. For "ab cd" with advances
      // of 10 and a width of 40, 'd' overflows: the first line is "ab" with width 20, and x
      // restarts at 10 for the 'c'.
      if (brEnd != kNoBreak) {
        lines_.push_back({start, brEnd, brWidth});
        start = brNext;
        x = 0;
        for (size_t j = start; j < i; ++j) x += advances_[j];
      } else {
        lines_.push_back({start, i, x});
        start = i;
        x = 0;
      }
      brEnd = kNoBreak;
    }
    if (cp == ' ') {
      brEnd = i;
      brNext = i + 1;
      brWidth = x;
    } else if (BreaksAnywhere(cp)) {
      brEnd = i + 1;
      brNext = i + 1;
      brWidth = x + adv;
    }
    x += adv;
  }
  // Added even when empty, so there is at least one line and the size() - 1 below cannot wrap
  // around.
  lines_.push_back({start, n, x});

  const float ascent = font.Ascent(px), descent = font.Descent(px);
  const float lineHeight = font.LineHeight(px) * lineSpacing_;
  const float total = static_cast<float>(lines_.size() - 1) * lineHeight + (ascent - descent);
  // The alignment value is read as a cell in a grid of three columns: 5 is row 1, column 2,
  // meaning vertically centred and right-aligned.
  const int row = static_cast<int>(alignment_) / 3, col = static_cast<int>(alignment_) % 3;
  // y points up from the rectangle's bottom: with h = 100 and total = 60, the top of the text is
  // at 100, 80 or 60.
  const float top = row == 0 ? h : (row == 1 ? (h + total) * 0.5f : total);

  placed_.clear();
  for (size_t k = 0; k < lines_.size(); ++k) {
    const Line& line = lines_[k];
    const float baseline = Round(top - ascent - static_cast<float>(k) * lineHeight);
    float pen = col == 0 ? 0 : (col == 1 ? (w - line.width) * 0.5f : w - line.width);
    for (size_t i = line.begin; i < line.end; ++i) {
      const GlyphInfo& g = font.GetGlyph(codepoints_[i], px);
      if (g.visible) {
        // Only the drawn position is rounded. The pen keeps its fraction, so rounding errors do
        // not add up along the line.
        const float gx = Round(pen);
        placed_.push_back({gx + g.x0, baseline + g.y0, gx + g.x1, baseline + g.y1, g.u0, g.v0, g.u1, g.v1});
      }
      pen += g.advance;
    }
  }
}

std::shared_ptr<Texture2D> Text::mainTexture() const { return font_ ? font_->atlas() : nullptr; }

// Measures at the font size without the Transform's scale, and only newlines start a new line:
// wrapping is ignored.
Vector2 Text::preferredSize() {
  Font* font = ResolveFont();
  if (!font || !font->valid()) return {};
  std::vector<char32_t>& cps = codepoints_;
  DecodeUtf8(text_, cps);
  laidVersion_ = 0;  // the decode buffer is shared with the layout
  float width = 0, x = 0;
  int lines = 1;
  for (char32_t cp : cps) {
    if (cp == '\n') {
      width = std::max(width, x);
      x = 0;
      ++lines;
      continue;
    }
    x += font->GetGlyph(cp, fontSize_).advance;
  }
  width = std::max(width, x);
  const float lh = font->LineHeight(fontSize_) * lineSpacing_;
  const float height = static_cast<float>(lines - 1) * lh + (font->Ascent(fontSize_) - font->Descent(fontSize_));
  return {width, height};
}

void Text::Populate(UiDrawList& list) {
  if (text_.empty()) return;
  Font* font = ResolveFont();
  if (!font || !font->valid()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->rect();
  const Matrix4x4& m = transform()->localToWorldMatrix();
  // The lengths of the matrix's x and y columns give the scale even when the element is rotated. A
  // font size of 16 at a y scale of 1.5 is rasterised at 24 pixels.
  const float sx = std::hypot(m.at(0, 0), m.at(1, 0));
  const float sy = std::hypot(m.at(0, 1), m.at(1, 1));
  if (sx <= 0 || sy <= 0) return;
  const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize_) * sy)));
  const float w = r.width * sx, h = r.height * sy;
  const bool wrap = wrap_ == HorizontalWrapMode::Wrap;

  if (laidVersion_ != textVersion_ || laidPx_ != px || std::fabs(laidW_ - w) > 0.01f || std::fabs(laidH_ - h) > 0.01f ||
      laidAlign_ != alignment_ || laidWrap_ != wrap_ || laidSpacing_ != lineSpacing_ || laidFont_ != font ||
      laidGeneration_ != font->atlasGeneration()) {
    const std::uint32_t before = font->atlasGeneration();
    Layout(*font, px, w, h, wrap);
    // The atlas was cleared half-way: every glyph is rasterised again into the fresh atlas.
    if (font->atlasGeneration() != before) Layout(*font, px, w, h, wrap);
    laidVersion_ = textVersion_;
    laidPx_ = px;
    laidW_ = w;
    laidH_ = h;
    laidAlign_ = alignment_;
    laidWrap_ = wrap_;
    laidSpacing_ = lineSpacing_;
    laidFont_ = font;
    // Read after the layout, so a clearing that the layout itself caused does not force another
    // one next time.
    laidGeneration_ = font->atlasGeneration();
  }

  const Color c = color();
  if (c.a <= 0) return;
  const Vector3 o = m.MultiplyPoint({r.x, r.y, 0});
  // The glyph boxes already sit on whole pixels, and a rounded origin keeps them there.
  const float ox = Round(o.x), oy = Round(o.y);
  const Texture2D* atlas = font->atlas().get();
  for (const Placed& p : placed_)
    list.Add({ox + p.x0, oy + p.y0, ox + p.x1, oy + p.y1, p.u0, p.v0, p.u1, p.v1, c.r, c.g, c.b, c.a, atlas});
  font->ApplyAtlas();
}

}  // namespace engine
