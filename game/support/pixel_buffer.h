#pragma once
// A block of 8-bit pixels in memory, top row first, rows packed without padding: the form in which
// captured or generated images are handed to the encoders.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tessel {

struct PixelBuffer {
  int width = 0;
  int height = 0;
  int channels = 4;  // 4: RGBA, 3: RGB
  std::vector<std::uint8_t> data;

  PixelBuffer() = default;
  PixelBuffer(int w, int h, int c = 4)
      : width(w), height(h), channels(c),
        data(w > 0 && h > 0 && c > 0
                 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(c)
                 : 0) {}

  // True when the size is positive, the channel count is 3 or 4 and the data hold exactly the pixels.
  bool valid() const {
    return width > 0 && height > 0 && (channels == 3 || channels == 4) &&
           data.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(channels);
  }
};

}  // namespace Tessel
