#pragma once
// Texture helpers: encoding pixels as PNG or JPEG files, and mip-level arithmetic.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/support/pixel_buffer.h"

namespace Tessel {

class TextureUtil {
 public:
  enum class FileType { Png = 0, Jpeg = 1 };

  using FileBytes = std::vector<std::uint8_t>;

  // The pixels encoded as a file of the given type; none for an unknown type or unusable pixels.
  static std::optional<FileBytes> ConvertReadableTextureToFile(const PixelBuffer& pixels, FileType fileType);

  // Number of mip levels of a w × h image down to 1 × 1: ⌊log2(max(w, h))⌋ + 1, or 0 when either
  // side is not positive. 1024 × 512 has 11.
  static int CountMipLevel(int width, int height);
  // The smallest power of two not below x; 0 for 0 (and for x above 2^31, which has none in range).
  static std::uint32_t ToPow2RoundUp(std::uint32_t x);

  // Every bit below the highest set bit set as well.
  static std::uint32_t MakeAll1UnderMsb(std::uint32_t x);
  // Number of set bits (parallel bit count).
  static int CountBitOne(std::uint32_t x);

  // Quality of JPEG files, 1 to 100.
  static constexpr int kJpegQuality = 75;
};

}  // namespace Tessel
