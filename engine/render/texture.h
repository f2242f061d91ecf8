#pragma once
// Textures: pixel data kept on the CPU and uploaded by the drawing backend when first used or
// after Apply(). Rows are stored bottom row first (row 0 is the bottom of the image), as screen
// coordinates and texture coordinates (v = 0 at the bottom) are.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/color.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };
enum class TextureDimension { Tex2D, Tex3D, Render };

// What every texture shares: a size, sampling modes and a version that grows on every change the
// backend must see.
class Texture : public Object {
 public:
  ~Texture() override = default;

  int width() const { return width_; }
  int height() const { return height_; }
  virtual TextureDimension dimension() const = 0;

  FilterMode filterMode() const { return filter_; }
  void set_filterMode(FilterMode f) { filter_ = f; ++version_; }
  TextureWrapMode wrapMode() const { return wrap_; }
  void set_wrapMode(TextureWrapMode w) { wrap_ = w; ++version_; }

  std::uint64_t version() const { return version_; }

 protected:
  Texture() = default;
  Texture(const Texture&) = default;
  int width_ = 0;
  int height_ = 0;
  FilterMode filter_ = FilterMode::Bilinear;
  TextureWrapMode wrap_ = TextureWrapMode::Repeat;
  std::uint64_t version_ = 1;
};

enum class ImageFileType { Png, Jpeg };

class Texture2D : public Texture {
 public:
  // A texture of the given size, every pixel opaque white. Sizes below 1 become 1.
  Texture2D(int width, int height, bool mipChain = false);
  Texture2D(const Texture2D&) = default;
  TextureDimension dimension() const override { return TextureDimension::Tex2D; }

  // Changes the size; the pixels become opaque white.
  void Reinitialize(int width, int height);

  bool mipChain() const { return mipChain_; }
  // Number of mipmap levels the backend builds (1 without a mip chain).
  int mipmapCount() const;

  Color32 GetPixel32(int x, int y) const;  // clamped to the edges
  Color GetPixel(int x, int y) const { return Color::FromColor32(GetPixel32(x, y)); }
  // Bilinear sample at texture coordinates, clamped.
  Color GetPixelBilinear(float u, float v) const;
  void SetPixel(int x, int y, Color c);  // ignored outside the texture
  void SetPixel32(int x, int y, Color32 c);
  // Whole-texture writes: width × height values, bottom row first. A span of another length is
  // ignored (with a warning).
  void SetPixels32(std::span<const Color32> pixels);
  void SetPixels(std::span<const Color> pixels);
  void Fill(Color c);
  std::vector<Color32> GetPixels32() const;

  // Raw RGBA8 bytes, 4 per pixel, bottom row first.
  const std::vector<std::uint8_t>& data() const { return pixels_; }
  std::vector<std::uint8_t>& mutableData() { return pixels_; }

  // Publishes the pixel changes to the backend (it re-uploads lazily before the next use).
  void Apply() { ++version_; }

  // Replaces size and pixels with a decoded PNG/JPEG/etc. image file in memory. False (texture
  // unchanged) when it cannot be decoded.
  bool LoadImage(std::span<const std::uint8_t> fileBytes);
  // Loads an image file; nullptr (and an error logged) when it cannot be read or decoded.
  static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path);

  // Encoded file bytes (top row first, as image files are). Empty on failure.
  std::vector<std::uint8_t> EncodeToPNG(bool withAlpha = true) const;
  std::vector<std::uint8_t> EncodeToJPG(int quality = 90) const;
  std::vector<std::uint8_t> Encode(ImageFileType type, bool withAlpha = true) const;
  // Writes PNG or JPEG by the file's extension (".jpg"/".jpeg" → JPEG, anything else → PNG).
  bool SaveToFile(const std::string& path) const;

  // A shared opaque white 1×1 texture.
  static const std::shared_ptr<Texture2D>& whiteTexture();

 private:
  bool mipChain_ = false;
  std::vector<std::uint8_t> pixels_;
};

// Volume texture of single float values (width × height × depth), used as material input.
class Texture3D : public Texture {
 public:
  Texture3D(int width, int height, int depth);
  TextureDimension dimension() const override { return TextureDimension::Tex3D; }
  int depth() const { return depth_; }
  float GetValue(int x, int y, int z) const;
  void SetValue(int x, int y, int z, float v);
  // width × height × depth values, x fastest, then y, then z. Other lengths are ignored.
  void SetValues(std::span<const float> values);
  const std::vector<float>& values() const { return values_; }
  void Apply() { ++version_; }

 private:
  int depth_ = 1;
  std::vector<float> values_;
};

enum class RenderTextureFormat { ARGB32, BGRA32, RFloat, Depth };

// A drawing target that cameras can render into and materials can sample.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits = 24,
                RenderTextureFormat format = RenderTextureFormat::ARGB32);
  TextureDimension dimension() const override { return TextureDimension::Render; }
  RenderTextureFormat format() const { return format_; }
  int depthBits() const { return depthBits_; }
  bool useMipMap() const { return useMipMap_; }
  void set_useMipMap(bool on) { useMipMap_ = on; ++version_; }
  // Changes the size; the contents are lost.
  void Resize(int width, int height);

  // Number of frames drawn into it so far (the backend counts them).
  std::uint64_t drawCount() const { return drawCount_; }
  void MarkDrawn() { ++drawCount_; }

 private:
  RenderTextureFormat format_;
  int depthBits_;
  bool useMipMap_ = false;
  std::uint64_t drawCount_ = 0;
};

}  // namespace engine
