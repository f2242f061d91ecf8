/*
 * Loads font faces, rasterises characters into a shared atlas and answers with metrics and texture
 * coordinates. GetGlyph looks in its cache first, then finds a face through FaceFor, reserves room
 * with Pack and writes the coverage. The new pixels are handed on only when ApplyAtlas runs. When
 * no room is left the whole atlas and cache are emptied and the generation grows, so coordinates
 * given out earlier no longer match the pixels.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/log.h"

// The rasteriser is Debian's libstb build of stb_truetype.
#include <stb_truetype.h>

namespace engine {

const char* Font::kDefaultPrimaryPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* Font::kDefaultCjkPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The stb font info points into `data` instead of copying it, so the bytes must stay in place for
// as long as `info` is used.
struct Font::Face {
  std::string path;
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool tried = false;
  bool ok = false;
};

Font::Font(std::vector<std::string> facePaths, int atlasSize) : atlasSize_(std::max(64, atlasSize)) {
  for (auto& p : facePaths) {
    auto f = std::make_unique<Face>();
    f->path = std::move(p);
    faces_.push_back(std::move(f));
  }
  atlas_ = std::make_shared<Texture2D>(atlasSize_, atlasSize_);
  atlas_->set_name("FontAtlas");
  atlas_->set_wrapMode(TextureWrapMode::Clamp);
  atlas_->set_filterMode(FilterMode::Bilinear);
  // Clear texels are white with zero alpha, so bilinear sampling at a glyph's edge fades the alpha
  // without darkening the colour.
  atlas_->Fill(Color(1, 1, 1, 0));
  atlas_->Apply();
  glyphs_.reserve(512);
}

Font::~Font() = default;

std::shared_ptr<Font> Font::CreateDefault() {
  return std::make_shared<Font>(std::vector<std::string>{kDefaultPrimaryPath, kDefaultCjkPath});
}

bool Font::LoadFace(Face& face) {
  // Each face gets one attempt. A failure is remembered, so a missing file is not opened and
  // logged again for every character.
  if (face.tried) return face.ok;
  face.tried = true;
  std::ifstream in(face.path, std::ios::binary | std::ios::ate);
  // The stream was opened at its end, so the position is the file size. An empty file is refused
  // like an unreadable one.
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size <= 0) {
    Log::Error("Font: cannot read {}", face.path);
    return false;
  }
  face.data.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(face.data.data()), size);
  int offset = stbtt_GetFontOffsetForIndex(face.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face.info, face.data.data(), offset)) {
    Log::Error("Font: {} is not a TrueType font", face.path);
    face.data.clear();
    return false;
  }
  face.ok = true;
  return true;
}

bool Font::valid() { return !faces_.empty() && LoadFace(*faces_.front()); }

float Font::Ascent(int pixelSize) {
  if (!valid()) return 0;
  auto& f = *faces_.front();
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&f.info, &a, &d, &g);
  // Metrics come in font units and are scaled by the em size: 1536 units of a 2048-unit em at 16
  // pixels give 12.
  return static_cast<float>(a) * stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(pixelSize));
}

float Font::Descent(int pixelSize) {
  if (!valid()) return 0;
  auto& f = *faces_.front();
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&f.info, &a, &d, &g);
  return static_cast<float>(d) * stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(pixelSize));
}

float Font::LineHeight(int pixelSize) {
  if (!valid()) return 0;
  auto& f = *faces_.front();
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(&f.info, &a, &d, &g);
  // The descent is negative, so subtracting it adds its depth: 1536, -512 and no gap in a
  // 2048-unit em give 16 at 16 pixels.
  return static_cast<float>(a - d + g) * stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(pixelSize));
}

Font::Face* Font::FaceFor(char32_t codepoint, int& glyphIndex) {
  for (auto& f : faces_) {
    if (!LoadFace(*f)) continue;
    int g = stbtt_FindGlyphIndex(&f->info, static_cast<int>(codepoint));
    // Index 0 means the face lacks the character, so the next face is tried.
    if (g != 0) {
      glyphIndex = g;
      return f.get();
    }
  }
  glyphIndex = 0;
  return nullptr;
}

void Font::ClearAtlas() {
  glyphs_.clear();
  atlas_->Fill(Color(1, 1, 1, 0));
  penX_ = penY_ = 1;
  rowHeight_ = 0;
  ++generation_;
  dirty_ = true;
}

// Fills rows from left to right, each as tall as its tallest glyph, with one clear texel between
// glyphs. In a 64-texel atlas, 20x10 glyphs go to x = 1, 22 and 43; the fourth would pass the edge
// and starts a row at y = 1 + 10 + 1 = 12.
bool Font::Pack(int w, int h, int& x, int& y) {
  if (w + 2 > atlasSize_ || h + 2 > atlasSize_) return false;
  if (penX_ + w + 1 > atlasSize_) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  if (penY_ + h + 1 > atlasSize_) return false;
  x = penX_;
  y = penY_;
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

const GlyphInfo& Font::GetGlyph(char32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  // The size is at most 512 and stays inside the low 16 bits, so two different pairs cannot share
  // a key.
  const std::uint64_t key = (static_cast<std::uint64_t>(codepoint) << 16) | static_cast<std::uint64_t>(pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  GlyphInfo info;
  int glyph = 0;
  Face* face = FaceFor(codepoint, glyph);
  if (!face) {
    // Nobody has it: the primary face's missing-glyph box.
    if (!valid()) return glyphs_[key] = info;
    face = faces_.front().get();
  } else {
    info.found = true;
  }
  const float scale = stbtt_ScaleForMappingEmToPixels(&face->info, static_cast<float>(pixelSize));
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&face->info, glyph, &adv, &lsb);
  info.advance = static_cast<float>(adv) * scale;
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  stbtt_GetGlyphBitmapBox(&face->info, glyph, scale, scale, &ix0, &iy0, &ix1, &iy1);
  const int w = ix1 - ix0, h = iy1 - iy0;
  if (w > 0 && h > 0) {
    int ax = 0, ay = 0;
    if (!Pack(w, h, ax, ay)) {
      if (!warnedFull_) {
        Log::Warning("Font: glyph atlas full; clearing it");
        warnedFull_ = true;
      }
      ClearAtlas();
      // In an emptied atlas this fails only for a glyph larger than the atlas itself. It is cached
      // as not visible but keeps its advance, so the text around it stays in place.
      if (!Pack(w, h, ax, ay)) return glyphs_[key] = info;
    }
    scratch_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    stbtt_MakeGlyphBitmap(&face->info, scratch_.data(), w, h, w, scale, scale, glyph);
    auto& px = atlas_->mutableData();
    for (int row = 0; row < h; ++row) {
      // The bitmap's top row goes highest: atlas rows are stored bottom row first.
      const int ty = ay + (h - 1 - row);
      for (int col = 0; col < w; ++col) {
        const size_t o = (static_cast<size_t>(ty) * static_cast<size_t>(atlasSize_) + static_cast<size_t>(ax + col)) * 4;
        px[o] = 255;
        px[o + 1] = 255;
        px[o + 2] = 255;
        px[o + 3] = scratch_[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
      }
    }
    const float inv = 1.0f / static_cast<float>(atlasSize_);
    info.x0 = static_cast<float>(ix0);
    info.x1 = static_cast<float>(ix1);
    // stb's box has y pointing down, so the signs flip and the ends trade places: iy0 = -12, iy1 =
    // 3 become y0 = -3, y1 = 12.
    info.y0 = static_cast<float>(-iy1);
    info.y1 = static_cast<float>(-iy0);
    info.u0 = static_cast<float>(ax) * inv;
    info.v0 = static_cast<float>(ay) * inv;
    info.u1 = static_cast<float>(ax + w) * inv;
    info.v1 = static_cast<float>(ay + h) * inv;
    info.visible = true;
    dirty_ = true;
  }
  return glyphs_[key] = info;
}

void Font::ApplyAtlas() {
  if (!dirty_) return;
  dirty_ = false;
  atlas_->Apply();
}

}  // namespace engine
