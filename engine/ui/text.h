#pragma once
// A text label: UTF-8 text in a TrueType font, laid out inside the element's rectangle.
//
// The font size is in canvas units; glyphs are rasterised at the size they cover on screen, so text
// stays sharp at every canvas scale. Lines break at "\n" and, with Wrap, before a word (or between
// two CJK characters) that would cross the right edge. Lines may run past the rectangle's top and
// bottom. The layout is cached and redone only when the text, size, rectangle or font atlas changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

class Font;

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalWrapMode { Wrap, Overflow };

class Text final : public ComponentBase<Text, Graphic> {
 public:
  Text() = default;
  Text(const Text& o);

  const std::string& text() const { return text_; }
  void set_text(std::string t);
  int fontSize() const { return fontSize_; }
  void set_fontSize(int s) { fontSize_ = s < 1 ? 1 : s; }
  TextAnchor alignment() const { return alignment_; }
  void set_alignment(TextAnchor a) { alignment_ = a; }
  HorizontalWrapMode horizontalOverflow() const { return wrap_; }
  void set_horizontalOverflow(HorizontalWrapMode m) { wrap_ = m; }
  float lineSpacing() const { return lineSpacing_; }
  void set_lineSpacing(float s) { lineSpacing_ = s; }
  // nullptr = the UI's default font (DejaVu Sans with a CJK fallback).
  const std::shared_ptr<Font>& font() const { return font_; }
  void set_font(std::shared_ptr<Font> f) { font_ = std::move(f); }

  // Width and height the text needs on one line per "\n", in canvas units.
  Vector2 preferredSize();
  // Characters of the text that no face of the font has (after the last layout).
  int missingGlyphs() const { return missing_; }

  void Populate(UiDrawList& list) override;
  std::shared_ptr<Texture2D> mainTexture() const override;

 private:
  struct Placed {
    float x0, y0, x1, y1;  // pixels, relative to the rectangle's lower-left corner
    float u0, v0, u1, v1;
  };
  Font* ResolveFont();
  // Lays the text out for a rectangle of w × h pixels at `px` pixels per em.
  void Layout(Font& font, int px, float w, float h, bool wrap);

  std::string text_;
  int fontSize_ = 40;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  HorizontalWrapMode wrap_ = HorizontalWrapMode::Wrap;
  float lineSpacing_ = 1;
  std::shared_ptr<Font> font_;

  // Layout cache.
  std::uint64_t textVersion_ = 1;
  std::uint64_t laidVersion_ = 0;
  int laidPx_ = 0;
  float laidW_ = -1, laidH_ = -1;
  TextAnchor laidAlign_ = TextAnchor::UpperLeft;
  HorizontalWrapMode laidWrap_ = HorizontalWrapMode::Wrap;
  float laidSpacing_ = 1;
  const Font* laidFont_ = nullptr;
  std::uint32_t laidGeneration_ = 0;
  int missing_ = 0;
  std::vector<char32_t> codepoints_;
  std::vector<float> advances_;
  struct Line {
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines_;
  std::vector<Placed> placed_;
};

// Decodes UTF-8 into code points (invalid bytes become U+FFFD). Clears `out` first.
void DecodeUtf8(const std::string& text, std::vector<char32_t>& out);

}  // namespace engine
