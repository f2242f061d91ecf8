// Wall times of the slow one-off support computations: the rank test's H with its chi-square
// probability for three groups, and the PNG encoding of a full 1080 × 1920 portrait frame.
// Prints the median of several runs last, one figure per line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "game/drone/stats/kruskal_wallis_test.h"
#include "game/support/texture_util.h"

namespace {

double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// A frame that looks like a game screen: a sky-to-sea gradient, blocks and a few figures, with
// a little dither so the encoder cannot take whole rows for free.
Tessel::PixelBuffer MakeFrame(int width, int height) {
  Tessel::PixelBuffer frame(width, height, 4);
  std::uint32_t noise = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      noise = noise * 1664525u + 1013904223u;
      const int dither = static_cast<int>(noise >> 30);
      const bool sea = y > height * 6 / 10;
      const bool block = ((x / 90) + (y / 90)) % 5 == 0 && y > height / 3;
      int r = sea ? 20 : 120 + y * 100 / height, g = sea ? 120 + (y % 7) : 180, b = sea ? 200 : 240;
      if (block) r = 200, g = 120, b = 60;
      uint8_t* p = &frame.data[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(std::min(255, r + dither));
      p[1] = static_cast<uint8_t>(std::min(255, g + dither));
      p[2] = static_cast<uint8_t>(std::min(255, b));
      p[3] = 255;
    }
  return frame;
}

}  // namespace

int main() {
  Tessel::KruskalWallisTest test;
  test.rankSums = {15, 40, 65};
  test.counts = {5, 5, 5};
  double percent = 0;
  const double calch = MedianMs(5, [&] {
    test.CalcH();
    percent = test.Percent;
  });
  std::printf("H %.6g, Percent %.6f\n", test.H, percent);

  const Tessel::PixelBuffer frame = MakeFrame(1080, 1920);
  size_t bytes = 0;
  const double png = MedianMs(5, [&] {
    auto file = Tessel::TextureUtil::ConvertReadableTextureToFile(frame, Tessel::TextureUtil::FileType::Png);
    bytes = file ? file->size() : 0;
  });
  std::printf("png size %zu bytes\n", bytes);

  std::printf("calch: %.1f ms\n", calch);
  std::printf("png_1080x1920: %.1f ms\n", png);
  return 0;
}
