#pragma once
// The 32-bit Mersenne twister (MT19937), giving exactly the sequence of std::mt19937 for the same
// seed, with its state refill written as plain loops over the state array that the compiler turns
// into vector instructions. It meets the standard's uniform random bit generator requirements, so
// the standard distributions draw from it exactly as they would from std::mt19937.
#include <cstddef>
#include <cstdint>

namespace engine {

class Twister32 {
 public:
  using result_type = std::uint32_t;
  static constexpr result_type default_seed = 5489u;

  explicit Twister32(result_type s = default_seed) { seed(s); }

  void seed(result_type s) {
    state_[0] = s;
    for (std::size_t i = 1; i < kN; ++i)
      state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<result_type>(i);
    next_ = kN;
  }

  // Equal generators draw the same sequence from here on.
  friend bool operator==(const Twister32&, const Twister32&) = default;

  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xffffffffu; }

  result_type operator()() {
    if (next_ >= kN) Refill();
    result_type y = state_[next_++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
  }

 private:
  static constexpr std::size_t kN = 624;
  static constexpr std::size_t kM = 397;

  static result_type Mix(result_type upper, result_type lower, result_type far) {
    const result_type y = (upper & 0x80000000u) | (lower & 0x7fffffffu);
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
  }

  void Refill() {
    std::size_t k = 0;
    for (; k < kN - kM; ++k) state_[k] = Mix(state_[k], state_[k + 1], state_[k + kM]);
    for (; k < kN - 1; ++k) state_[k] = Mix(state_[k], state_[k + 1], state_[k + kM - kN]);
    state_[kN - 1] = Mix(state_[kN - 1], state_[0], state_[kM - 1]);
    next_ = 0;
  }

  result_type state_[kN];
  std::size_t next_ = kN;
};

}  // namespace engine
