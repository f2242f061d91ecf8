#pragma once
// TrueType fonts for screen text, rasterised on demand into one glyph atlas texture.
//
// A Font is a list of faces tried in order for each character (a primary face and fallbacks, so
// that a Latin font can be completed by a CJK one). Faces are read from their files when first
// needed. Glyphs are rasterised at the exact pixel size they are drawn at and kept in the atlas
// (white, coverage in alpha); when the atlas is full it is cleared and `atlasGeneration` grows, so
// that cached layouts know to ask again.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

struct GlyphInfo {
  // Bitmap box relative to the pen on the baseline, pixels, y up.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Atlas texture coordinates of the box's lower-left and upper-right corners.
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float advance = 0;
  bool visible = false;  // has pixels (a space has none)
  bool found = false;    // some face has this character
};

class Font {
 public:
  // `facePaths`: the primary face first; each may be a .ttf or a .ttc (its first face).
  explicit Font(std::vector<std::string> facePaths, int atlasSize = 1024);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // DejaVu Sans with WenQuanYi Micro Hei as the fallback for Japanese and Chinese.
  static std::shared_ptr<Font> CreateDefault();
  static const char* kDefaultPrimaryPath;
  static const char* kDefaultCjkPath;

  // True when the primary face could be read.
  bool valid();

  // Vertical metrics of the primary face at an em size in pixels (descent is negative).
  float Ascent(int pixelSize);
  float Descent(int pixelSize);
  float LineHeight(int pixelSize);

  // The glyph for a character at a pixel size, rasterising it when new. The reference stays valid
  // until the atlas is cleared (see atlasGeneration).
  const GlyphInfo& GetGlyph(char32_t codepoint, int pixelSize);

  const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }
  std::uint32_t atlasGeneration() const { return generation_; }
  // Publishes new glyph pixels to the drawing backend (once per frame at most).
  void ApplyAtlas();

 private:
  struct Face;
  Face* FaceFor(char32_t codepoint, int& glyphIndex);
  bool LoadFace(Face& face);
  void ClearAtlas();
  bool Pack(int w, int h, int& x, int& y);

  std::vector<std::unique_ptr<Face>> faces_;
  std::unordered_map<std::uint64_t, GlyphInfo> glyphs_;
  std::shared_ptr<Texture2D> atlas_;
  int atlasSize_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  std::uint32_t generation_ = 0;
  bool dirty_ = false;
  bool warnedFull_ = false;
  std::vector<unsigned char> scratch_;
};

}  // namespace engine
