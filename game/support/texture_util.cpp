#include "game/support/texture_util.h"

#include <algorithm>

#include "game/support/fast_deflate.h"

namespace {
// PNG data are compressed by our fast compressor rather than the library's much slower one.
unsigned char* CompressForPng(unsigned char* data, int size, int* outSize, int /*quality*/) {
  return Tessel::FastZlibCompress(data, size, outSize);
}
}  // namespace

// The encoder's functions are kept private to this file, so no other user of the library clashes.
#define STBIW_ZLIB_COMPRESS CompressForPng
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Tessel {

namespace {

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<TextureUtil::FileBytes*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<TextureUtil::FileBytes> TextureUtil::ConvertReadableTextureToFile(const PixelBuffer& pixels,
                                                                                FileType fileType) {
  if (!pixels.valid()) return std::nullopt;
  FileBytes out;
  int ok = 0;
  switch (fileType) {
    case FileType::Png:
      // A rough guess of the compressed size saves most of the regrowth.
      out.reserve(pixels.data.size() / 2);
      ok = stbi_write_png_to_func(AppendBytes, &out, pixels.width, pixels.height, pixels.channels, pixels.data.data(),
                                  pixels.width * pixels.channels);
      break;
    case FileType::Jpeg:
      out.reserve(pixels.data.size() / 8);
      ok = stbi_write_jpg_to_func(AppendBytes, &out, pixels.width, pixels.height, pixels.channels, pixels.data.data(),
                                  kJpegQuality);
      break;
    default:
      return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return out;
}

std::uint32_t TextureUtil::MakeAll1UnderMsb(std::uint32_t x) {
  x |= x >> 1;
  x |= x >> 2;
  x |= x >> 4;
  x |= x >> 8;
  x |= x >> 16;
  return x;
}

int TextureUtil::CountBitOne(std::uint32_t x) {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0fu;
  return static_cast<int>((x * 0x01010101u) >> 24);
}

int TextureUtil::CountMipLevel(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  return CountBitOne(MakeAll1UnderMsb(static_cast<std::uint32_t>(std::max(width, height))));
}

std::uint32_t TextureUtil::ToPow2RoundUp(std::uint32_t x) { return MakeAll1UnderMsb(x - 1) + 1; }

}  // namespace Tessel
