#pragma once
// Texture helpers: encoding pixels and textures (2-D textures and render targets, any mip level) as
// PNG or JPEG files, mip-level arithmetic, and the screenshot routine.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/routine.h"
#include "game/flow/tessel/manual_coroutine.h"
#include "game/support/pixel_buffer.h"

namespace engine {
class Engine;
class RenderBackend;
class Texture;
class Texture2D;
}  // namespace engine

namespace Tessel {

class TextureUtil {
 public:
  enum class FileType { Png = 0, Jpeg = 1 };

  using FileBytes = std::vector<std::uint8_t>;

  // The pixels encoded as a file of the given type; none for an unknown type or unusable pixels.
  static std::optional<FileBytes> ConvertReadableTextureToFile(const PixelBuffer& pixels, FileType fileType);

  // A texture's pixels (bottom row first, RGBA) encoded as a file; alpha dropped unless `withAlpha`.
  static std::optional<FileBytes> ConvertReadableTextureToFile(const engine::Texture2D& texture, FileType fileType,
                                                               bool withAlpha = true);

  // One mip level of a texture as a file: w = max(1, width >> mipLevel), h likewise. A 2-D texture at
  // level 0 is encoded as it is; other levels are point-sampled from it (none at or past its level
  // count). A render target is read back through `backend` (the engine's drawing backend when
  // nullptr) and point-sampled to the level's size. None when nothing can be read.
  static std::optional<FileBytes> ConvertToFile(engine::Texture& texture, int mipLevel, FileType fileType,
                                                engine::RenderBackend* backend = nullptr);
  // One file per level, level 0 first, for GetMipmapCount levels (stops at the first level that fails).
  static std::vector<FileBytes> ConvertAllLevelToFile(engine::Texture& texture, FileType fileType,
                                                      engine::RenderBackend* backend = nullptr);
  // A 2-D texture's own level count; a render target with mipmaps: CountMipLevel of its size; else 1.
  static int GetMipmapCount(const engine::Texture& texture);

  // The screenshot routine: waits `waitFrameCount` frames, then until the frame it is in has been
  // drawn, reads the whole screen of `engine` (RGBA with alpha when `withAlpha`, RGB otherwise),
  // encodes it and completes `retVal` with the bytes. It fails `retVal` when no frame can be read or
  // encoded.
  static engine::Routine CoGetScreenshot(engine::Engine& engine, std::shared_ptr<CoRetValT<FileBytes>> retVal,
                                         bool withAlpha, int waitFrameCount, FileType fileType);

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
