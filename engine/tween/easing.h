#pragma once
// Easing curves: map linear progress t in [0, 1] to eased progress (0 at t = 0, 1 at t = 1;
// back and bounce curves leave [0, 1] in between).
#include <cstdint>

namespace engine {

enum class Ease : std::uint8_t {
  Default,    // the library's default curve (out-quad)
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  OutQuint,
  InBack,
  OutBack,
  InCirc,
  OutBounce,
};

// Eased progress of `t` (clamped to [0, 1]) along `ease`.
float EaseValue(Ease ease, float t);

}  // namespace engine
