// The parts of TextureUtil that read textures, render targets and the screen.
#include <algorithm>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/texture.h"
#include "game/support/texture_util.h"

namespace Tessel {

namespace {

// A bottom-row-first RGBA texture as a top-row-first buffer of 4 or 3 channels.
PixelBuffer ToBuffer(const engine::Texture2D& texture, bool withAlpha) {
  const int w = texture.width(), h = texture.height(), c = withAlpha ? 4 : 3;
  PixelBuffer out(w, h, c);
  const std::vector<std::uint8_t>& src = texture.data();
  for (int y = 0; y < h; ++y) {
    // Output row y comes from source row h - 1 - y, which turns the picture over: with h = 4,
    // output row 0 reads source row 3. The source stride is w * 4 bytes whatever the output
    // channel count.
    const std::uint8_t* row = src.data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4;
    std::uint8_t* dst = out.data.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * static_cast<size_t>(c);
    if (withAlpha) {
      std::copy(row, row + static_cast<size_t>(w) * 4, dst);
    } else {
      for (int x = 0; x < w; ++x) {
        dst[3 * x] = row[4 * x];
        dst[3 * x + 1] = row[4 * x + 1];
        dst[3 * x + 2] = row[4 * x + 2];
      }
    }
  }
  return out;
}

// Point-filtered copy of `src` at w × h: each target pixel takes the source pixel under its centre.
engine::Texture2D PointResample(const engine::Texture2D& src, int w, int h) {
  engine::Texture2D out(w, h);
  const int sw = src.width(), sh = src.height();
  const std::vector<std::uint8_t>& in = src.data();
  std::vector<std::uint8_t>& dst = out.mutableData();
  for (int y = 0; y < h; ++y) {
    // The centre of target row y, scaled to the source, is (2y + 1) * sh / 2h in whole numbers.
    // Shrinking 8 rows to 4 picks rows 1, 3, 5 and 7; enlarging 2 rows to 4 picks 0, 0, 1 and 1.
    // Columns below follow the same rule.
    const int sy = std::min(sh - 1, static_cast<int>((static_cast<long>(y) * 2 + 1) * sh / (2L * h)));
    for (int x = 0; x < w; ++x) {
      const int sx = std::min(sw - 1, static_cast<int>((static_cast<long>(x) * 2 + 1) * sw / (2L * w)));
      const size_t s = (static_cast<size_t>(sy) * static_cast<size_t>(sw) + static_cast<size_t>(sx)) * 4;
      const size_t d = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      std::copy(in.begin() + static_cast<long>(s), in.begin() + static_cast<long>(s + 4), dst.begin() + static_cast<long>(d));
    }
  }
  // The pixels were written straight into the texture's own array, so Apply comes after the last
  // of them.
  out.Apply();
  return out;
}

// A backend passed in wins; otherwise the current engine's pipeline supplies one. The result is
// null when there is no engine or no pipeline, so the caller has to test it.
engine::RenderBackend* BackendOf(engine::RenderBackend* given) {
  if (given) return given;
  engine::Engine* e = engine::Engine::CurrentOrNull();
  engine::RenderPipeline* pipeline = e ? e->Get<engine::RenderPipeline>() : nullptr;
  return pipeline ? &pipeline->backend() : nullptr;
}

}  // namespace

std::optional<TextureUtil::FileBytes> TextureUtil::ConvertReadableTextureToFile(const engine::Texture2D& texture,
                                                                                FileType fileType, bool withAlpha) {
  return ConvertReadableTextureToFile(ToBuffer(texture, withAlpha), fileType);
}

std::optional<TextureUtil::FileBytes> TextureUtil::ConvertToFile(engine::Texture& texture, int mipLevel, FileType fileType,
                                                                 engine::RenderBackend* backend) {
  // The level is used as a shift count below. Staying under 31 keeps the shift of an int defined,
  // and a negative count would be undefined as well.
  if (mipLevel < 0 || mipLevel >= 31) return std::nullopt;
  // Each level halves the size, rounding down, but no side falls below one pixel: a 100 × 3
  // texture at level 2 is 25 × 1, since 3 >> 2 is 0.
  const int w = std::max(1, texture.width() >> mipLevel);
  const int h = std::max(1, texture.height() >> mipLevel);
  if (auto* tex2d = dynamic_cast<engine::Texture2D*>(&texture)) {
    if (mipLevel == 0) return ConvertReadableTextureToFile(*tex2d, fileType);
    // The level has to be within the texture's own count, yet its pixels are point-sampled from
    // the full-size data rather than taken from a stored level.
    if (mipLevel >= tex2d->mipmapCount()) return std::nullopt;
    return ConvertReadableTextureToFile(PointResample(*tex2d, w, h), fileType);
  }
  if (auto* target = dynamic_cast<engine::RenderTexture*>(&texture)) {
    engine::RenderBackend* b = BackendOf(backend);
    if (!b) return std::nullopt;
    // The 1 × 1 size is only a starting value. The size used further down is the one the texture
    // has after ReadTarget.
    engine::Texture2D read(1, 1);
    if (!b->ReadTarget(*target, read)) return std::nullopt;
    // Level 0 of these two formats is encoded exactly as it was read. Anything else is resampled,
    // unless the read size already equals the size of the level.
    const bool direct = mipLevel == 0 && (target->format() == engine::RenderTextureFormat::ARGB32 ||
                                          target->format() == engine::RenderTextureFormat::BGRA32);
    if (direct || (read.width() == w && read.height() == h)) return ConvertReadableTextureToFile(read, fileType);
    return ConvertReadableTextureToFile(PointResample(read, w, h), fileType);
  }
  return std::nullopt;
}

std::vector<TextureUtil::FileBytes> TextureUtil::ConvertAllLevelToFile(engine::Texture& texture, FileType fileType,
                                                                       engine::RenderBackend* backend) {
  std::vector<FileBytes> files;
  const int levels = GetMipmapCount(texture);
  for (int level = 0; level < levels; ++level) {
    std::optional<FileBytes> file = ConvertToFile(texture, level, fileType, backend);
    // Stopping at the first failure keeps the list free of gaps, so files[i] is always level i. If
    // level 0 fails, the list is empty.
    if (!file) break;
    files.push_back(std::move(*file));
  }
  return files;
}

int TextureUtil::GetMipmapCount(const engine::Texture& texture) {
  if (auto* tex2d = dynamic_cast<const engine::Texture2D*>(&texture)) return tex2d->mipmapCount();
  // For a target with mipmaps the count is worked out from its size; without them it falls through
  // to the single level below.
  if (auto* target = dynamic_cast<const engine::RenderTexture*>(&texture))
    if (target->useMipMap()) return CountMipLevel(target->width(), target->height());
  return 1;
}

// The result travels through retVal: a run that reaches its end has called either Fail or Succeed
// on it once. The encoding happens in the same step as the screen read, with no yield in between.
engine::Routine TextureUtil::CoGetScreenshot(engine::Engine& e, std::shared_ptr<CoRetValT<FileBytes>> retVal,
                                             bool withAlpha, int waitFrameCount, FileType fileType) {
  co_await engine::RoutineName{"CoGetScreenshot"};
  // A count of zero or less skips this wait, but the wait for a drawn frame further down still
  // applies.
  for (int i = 0; i < waitFrameCount; ++i) co_yield nullptr;
  engine::RenderPipeline* pipeline = e.Get<engine::RenderPipeline>();
  if (!pipeline) {
    retVal->Fail(std::make_exception_ptr(std::runtime_error("CoGetScreenshot: nothing draws the screen")));
    co_return;
  }
  // The end of this frame: the frame has been drawn once the pipeline's count moves on.
  const long drawn = pipeline->framesDrawn();
  while (pipeline->framesDrawn() == drawn) co_yield nullptr;
  engine::Texture2D screen(1, 1);
  if (!pipeline->ReadScreen(screen)) {
    retVal->Fail(std::make_exception_ptr(std::runtime_error("CoGetScreenshot: the screen cannot be read")));
    co_return;
  }
  std::optional<FileBytes> file = ConvertReadableTextureToFile(screen, fileType, withAlpha);
  if (!file) {
    retVal->Fail(std::make_exception_ptr(std::runtime_error("CoGetScreenshot: the screen cannot be encoded")));
    co_return;
  }
  retVal->Succeed(std::move(*file));
}

}  // namespace Tessel
