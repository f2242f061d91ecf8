/*
 * Provides a float colour for calculation and a byte colour for storage, with conversions both
 * ways. Arithmetic works on all four channels, alpha included, and does not clamp, so sums may
 * leave [0, 1]. Values are limited only on the way to Color32, in To8.
 */
#pragma once
// Linear RGBA colours as floats in [0, 1] (values above 1 are allowed for emission), and 8-bit
// colours for pixel storage.
#include <cstdint>

namespace engine {

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color32&) const = default;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float rr, float gg, float bb, float aa = 1) : r(rr), g(gg), b(bb), a(aa) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr bool operator==(const Color&) const = default;

  // Clamps t, not the channels: t = 1.5 gives y, while LerpUnclamped carries on past it.
  static constexpr Color Lerp(Color x, Color y, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return x + (y - x) * t;
  }
  static constexpr Color LerpUnclamped(Color x, Color y, float t) { return x + (y - x) * t; }

  // Rounded and clamped to 8 bits per channel.
  constexpr Color32 ToColor32() const {
    return {To8(r), To8(g), To8(b), To8(a)};
  }
  // Dividing by 255 mirrors To8, so a byte such as 128 survives the round trip.
  static constexpr Color FromColor32(Color32 c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f,
            static_cast<float>(c.b) / 255.0f, static_cast<float>(c.a) / 255.0f};
  }

 private:
  // Clamping first keeps the cast within a byte's range. Adding 0.5 rounds to nearest: 0.5 becomes
  // 127.5 + 0.5 = 128.
  static constexpr std::uint8_t To8(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
  }
};

constexpr Color operator*(float s, Color c) { return c * s; }

}  // namespace engine
