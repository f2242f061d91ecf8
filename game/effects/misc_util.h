#pragma once
#include <cstdint>

#include "engine/render/color.h"

class MiscUtil {
 public:
  // Colour from a 24-bit 0xRRGGBB number; alpha 1.
  static engine::Color MakeColorA1(std::uint32_t rrggbb) {
    return {static_cast<float>((rrggbb >> 16) & 0xff) / 255.0f, static_cast<float>((rrggbb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rrggbb & 0xff) / 255.0f, 1.0f};
  }
};
