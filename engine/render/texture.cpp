/*
 * Holds pixel and voxel data in flat CPU arrays and converts images between files and memory.
 * Image files run top row first while the arrays run bottom row first, so loading and encoding
 * both flip the rows. Resizing and loading raise the version themselves; the pixel and value
 * setters do not, so their writes need an Apply() afterwards. Constructors and resizes raise sizes
 * to at least 1, which the clamped reads rely on to have a pixel to return.
 */
#include "engine/render/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace engine {

namespace {

int AtLeastOne(int v) { return v < 1 ? 1 : v; }

// The stb writer may hand over an encoded file in several pieces, so each call appends. The
// context is the output vector that was passed to the writer.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The suffix must be given in lower case, because only the characters of s are folded, and only A
// to Z.
bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

Texture2D::Texture2D(int width, int height, bool mipChain) : mipChain_(mipChain) { Reinitialize(width, height); }

void Texture2D::Reinitialize(int width, int height) {
  width_ = AtLeastOne(width);
  height_ = AtLeastOne(height);
  // The sides are widened before multiplying so that a large texture does not overflow int. A 2 ×
  // 3 texture takes 24 bytes, and 255 in all four channels makes it opaque white.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
  ++version_;
}

int Texture2D::mipmapCount() const {
  if (!mipChain_) return 1;
  int n = 1;
  // Halves the longer side, rounding down, until it reaches 1: a 5 × 3 texture goes 5, 2, 1 and so
  // has 3 levels.
  for (int s = std::max(width_, height_); s > 1; s >>= 1) ++n;
  return n;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  // Bilinear sampling counts on this clamp, since it asks for neighbours one pixel outside the
  // texture.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Pixel centres lie at half positions, hence the 0.5. With a width of 4, u = 0.5 gives 1.5, an
  // even mix of columns 1 and 2. The wrap mode plays no part here.
  float fx = u * static_cast<float>(width_) - 0.5f;
  float fy = v * static_cast<float>(height_) - 0.5f;
  // A plain cast would round towards zero and give negative weights left of the first centre. At u
  // = 0, fx is -0.5, so floor gives column -1 with weight 0.5, and both columns clamp to 0.
  float x0 = std::floor(fx), y0 = std::floor(fy);
  float tx = fx - x0, ty = fy - y0;
  int ix = static_cast<int>(x0), iy = static_cast<int>(y0);
  Color a = Color::LerpUnclamped(GetPixel(ix, iy), GetPixel(ix + 1, iy), tx);
  Color b = Color::LerpUnclamped(GetPixel(ix, iy + 1), GetPixel(ix + 1, iy + 1), tx);
  return Color::LerpUnclamped(a, b, ty);
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
  // Writes are dropped rather than clamped as reads are, or shapes drawn past an edge would pile
  // up on the border pixels.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Texture2D::SetPixel(int x, int y, Color c) { SetPixel32(x, y, c.ToColor32()); }

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
    Log::Warning("Texture2D.SetPixels32: " + std::to_string(pixels.size()) + " pixels for a " +
                 std::to_string(width_) + "x" + std::to_string(height_) + " texture");
    return;
  }
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels_[i * 4 + 0] = pixels[i].r;
    pixels_[i * 4 + 1] = pixels[i].g;
    pixels_[i * 4 + 2] = pixels[i].b;
    pixels_[i * 4 + 3] = pixels[i].a;
  }
}

void Texture2D::SetPixels(std::span<const Color> pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) {
    Log::Warning("Texture2D.SetPixels: " + std::to_string(pixels.size()) + " pixels for a " +
                 std::to_string(width_) + "x" + std::to_string(height_) + " texture");
    return;
  }
  for (size_t i = 0; i < pixels.size(); ++i) {
    Color32 c = pixels[i].ToColor32();
    pixels_[i * 4 + 0] = c.r;
    pixels_[i * 4 + 1] = c.g;
    pixels_[i * 4 + 2] = c.b;
    pixels_[i * 4 + 3] = c.a;
  }
}

void Texture2D::Fill(Color c) {
  Color32 v = c.ToColor32();
  for (size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i + 0] = v.r;
    pixels_[i + 1] = v.g;
    pixels_[i + 2] = v.b;
    pixels_[i + 3] = v.a;
  }
}

std::vector<Color32> Texture2D::GetPixels32() const {
  std::vector<Color32> out(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = {pixels_[i * 4 + 0], pixels_[i * 4 + 1], pixels_[i * 4 + 2], pixels_[i * 4 + 3]};
  return out;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> fileBytes) {
  // The decoder takes the length as an int, so anything above the largest int is turned away
  // before the cast.
  if (fileBytes.empty() || fileBytes.size() > 0x7fffffff) return false;
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, so an image without alpha arrives opaque.
  // The file's own channel count lands in channels and is not used.
  stbi_uc* decoded = stbi_load_from_memory(fileBytes.data(), static_cast<int>(fileBytes.size()), &w, &h, &channels, 4);
  if (!decoded) return false;
  // Members change only once decoding has succeeded, which is what keeps the old image on failure.
  width_ = w;
  height_ = h;
  pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  const size_t row = static_cast<size_t>(w) * 4;
  // Image files store the top row first; we keep the bottom row first.
  for (int y = 0; y < h; ++y)
    std::copy_n(decoded + static_cast<size_t>(h - 1 - y) * row, row, pixels_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  stbi_image_free(decoded);
  ++version_;
  return true;
}

std::shared_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("Texture2D.LoadFromFile: cannot open " + path);
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 1 × 1 size is a placeholder that LoadImage replaces.
  auto tex = std::make_shared<Texture2D>(1, 1);
  if (!tex->LoadImage(bytes)) {
    Log::Error("Texture2D.LoadFromFile: cannot decode " + path + " (" + stbi_failure_reason() + ")");
    return nullptr;
  }
  // The directory goes first, so a dot in a folder name is not taken for the extension. Only the
  // last dot counts: "art/hero.idle.png" is named "hero.idle".
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  tex->set_name(dot == std::string::npos ? name : name.substr(0, dot));
  return tex;
}

std::vector<std::uint8_t> Texture2D::Encode(ImageFileType type, bool withAlpha) const {
  // JPEG has no alpha channel. Alpha is dropped, not blended, so transparent pixels show their
  // stored colour.
  const int comps = (type == ImageFileType::Jpeg || !withAlpha) ? 3 : 4;
  std::vector<std::uint8_t> flipped(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(comps));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // With a height of 3, output row 0 reads stored row 2.
      const std::uint8_t* src = &pixels_[(static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
      std::uint8_t* dst = &flipped[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * static_cast<size_t>(comps)];
      for (int c = 0; c < comps; ++c) dst[c] = src[c];
    }
  std::vector<std::uint8_t> out;
  int ok = 0;
  // JPEG takes a quality, 90 here, while PNG takes the bytes per row, which is width × comps
  // because the rows are packed without padding.
  if (type == ImageFileType::Jpeg)
    ok = stbi_write_jpg_to_func(AppendBytes, &out, width_, height_, comps, flipped.data(), 90);
  else
    ok = stbi_write_png_to_func(AppendBytes, &out, width_, height_, comps, flipped.data(), width_ * comps);
  // A failed write may already have appended bytes, and callers know failure by an empty result.
  if (!ok) out.clear();
  return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG(bool withAlpha) const { return Encode(ImageFileType::Png, withAlpha); }

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
  std::vector<std::uint8_t> rgb(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(c)] =
            pixels_[(static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)];
  std::vector<std::uint8_t> out;
  // Quality is held to 1 to 100, so 0 becomes 1 and 250 becomes 100.
  if (!stbi_write_jpg_to_func(AppendBytes, &out, width_, height_, 3, rgb.data(), std::clamp(quality, 1, 100))) out.clear();
  return out;
}

bool Texture2D::SaveToFile(const std::string& path) const {
  const bool jpeg = EndsWithNoCase(path, ".jpg") || EndsWithNoCase(path, ".jpeg");
  std::vector<std::uint8_t> bytes = jpeg ? EncodeToJPG() : EncodeToPNG();
  if (bytes.empty()) {
    Log::Error("Texture2D.SaveToFile: cannot encode " + path);
    return false;
  }
  // The bytes go to a file beside the target that is then renamed over it, so a write that fails
  // part way does not damage an existing image.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      Log::Error("Texture2D.SaveToFile: cannot write " + path);
      return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors in buffered data, such as a full disk, while the stream can still
    // be checked. The end of this block closes the file before the rename.
    out.flush();
    if (!out) {
      Log::Error("Texture2D.SaveToFile: cannot write " + path);
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    Log::Error("Texture2D.SaveToFile: cannot replace " + path);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// Built on the first call, once even with several threads. Callers share one mutable object, so
// writing to it changes white for all of them.
const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
  static const std::shared_ptr<Texture2D> white = [] {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->set_name("white");
    return t;
  }();
  return white;
}

Texture3D::Texture3D(int width, int height, int depth) {
  width_ = AtLeastOne(width);
  height_ = AtLeastOne(height);
  depth_ = AtLeastOne(depth);
  values_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(depth_), 0.0f);
}

float Texture3D::GetValue(int x, int y, int z) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  z = std::clamp(z, 0, depth_ - 1);
  // One row after another, then one slice after another: in a 4 × 3 × 2 volume, cell (1, 2, 1) is
  // at (1 × 3 + 2) × 4 + 1 = 21.
  return values_[(static_cast<size_t>(z) * static_cast<size_t>(height_) + static_cast<size_t>(y)) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture3D::SetValue(int x, int y, int z, float v) {
  if (x < 0 || y < 0 || z < 0 || x >= width_ || y >= height_ || z >= depth_) return;
  values_[(static_cast<size_t>(z) * static_cast<size_t>(height_) + static_cast<size_t>(y)) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = v;
}

void Texture3D::SetValues(std::span<const float> values) {
  // The lengths must match exactly, since the copy below writes as many values as it is given.
  if (values.size() != values_.size()) {
    Log::Warning("Texture3D.SetValues: " + std::to_string(values.size()) + " values for " + std::to_string(values_.size()) + " cells");
    return;
  }
  std::copy(values.begin(), values.end(), values_.begin());
}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : format_(format), depthBits_(depthBits) {
  width_ = AtLeastOne(width);
  height_ = AtLeastOne(height);
  // Replaces the base default of Repeat, so that filtering at a border does not mix in the
  // opposite edge.
  wrap_ = TextureWrapMode::Clamp;
}

void RenderTexture::Resize(int width, int height) {
  width_ = AtLeastOne(width);
  height_ = AtLeastOne(height);
  // No pixels are held here, so the new version is the sign of the change; it grows even when the
  // size stays the same.
  ++version_;
}

}  // namespace engine
