#pragma once
// The game's sound effects, made from noise, oscillators, envelopes and filters. Deterministic:
// the same build always writes the same samples.
#include <string>
#include <vector>

namespace sfx {

constexpr int kSampleRate = 44100;

struct Effect {
  std::string name;
  std::vector<float> samples;  // mono, kSampleRate
};

// "gun_fire", "gun_machingun_shot", "gun_shotgun_shot", "tnt", "water_character", "water_splash",
// "hit_flesh", "hit_block", "shark_bite", "reward".
std::vector<Effect> MakeAll();

}  // namespace sfx
