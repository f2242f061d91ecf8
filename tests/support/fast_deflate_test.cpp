#include "game/support/fast_deflate.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace {

std::vector<unsigned char> RoundTrip(const std::vector<unsigned char>& input) {
  int packedSize = 0;
  unsigned char* packed = Tessel::FastZlibCompress(input.data(), static_cast<int>(input.size()), &packedSize);
  EXPECT_NE(packed, nullptr);
  if (!packed) return {};
  int unpackedSize = 0;
  char* unpacked = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(packed), packedSize, &unpackedSize);
  std::free(packed);
  EXPECT_NE(unpacked, nullptr);
  if (!unpacked) return {};
  std::vector<unsigned char> out(unpacked, unpacked + unpackedSize);
  std::free(unpacked);
  return out;
}

TEST(FastDeflate, RoundTripsThroughAStandardDecoder) {
  std::uint32_t state = 99;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  std::vector<std::vector<unsigned char>> inputs;
  inputs.push_back({});
  inputs.push_back({'a', 'b', 'c'});
  std::vector<unsigned char> random(100000), zeros(70000, 0), shortPeriod(50000), longPeriod(120000), mixed;
  for (auto& b : random) b = static_cast<unsigned char>(next() >> 24);
  for (size_t i = 0; i < shortPeriod.size(); ++i) shortPeriod[i] = static_cast<unsigned char>(i % 300);
  // A period beyond the window: the repeats cannot be referenced and must come out as they went in.
  for (size_t i = 0; i < longPeriod.size(); ++i) longPeriod[i] = random[i % 40000];
  for (int run = 0; run < 2000; ++run) {
    const size_t length = next() % 600;
    const unsigned char value = static_cast<unsigned char>(next() >> 28);
    mixed.insert(mixed.end(), length, value);
    mixed.push_back(static_cast<unsigned char>(next() >> 24));
  }
  for (auto* v : {&random, &zeros, &shortPeriod, &longPeriod, &mixed}) inputs.push_back(*v);
  for (size_t k = 0; k < inputs.size(); ++k) EXPECT_EQ(RoundTrip(inputs[k]), inputs[k]) << "input " << k;

  int size = 0;
  unsigned char* packed = Tessel::FastZlibCompress(zeros.data(), static_cast<int>(zeros.size()), &size);
  ASSERT_NE(packed, nullptr);
  EXPECT_LT(size, 1000);  // long runs shrink to a few bits per 258 bytes
  std::free(packed);
  EXPECT_EQ(Tessel::FastZlibCompress(zeros.data(), -1, &size), nullptr);
}

}  // namespace
