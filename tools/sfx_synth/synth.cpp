/*
 * Builds ten mono sound effects as float buffers, sample by sample, by arithmetic alone. A recipe
 * function sizes a buffer, runs seeded noise and sines through filters and envelopes, and sums the
 * layers at whatever level they reach. MakeAll then passes the raw buffer to Finish, which
 * saturates it, sets its peak and fades its ends before it is stored under its name. Generators,
 * filters and phases are locals of the recipe, so no sound depends on another or on the order in
 * which they are made.
 */
#include "tools/sfx_synth/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sfx {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kDt = 1.0f / kSampleRate;

// A linear congruential generator whose 32-bit unsigned state wraps by definition, so a seed
// always gives the same sequence. Any extra draw shifts all later values of that sound.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  float White() {
    state_ = state_ * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly: 0 maps to -1, and the largest value lands just below 1.
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * (White() * 0.5f + 0.5f); }

 private:
  std::uint32_t state_;
};

// One-pole low-pass with a cutoff that may change every sample.
class LowPass {
 public:
  float Step(float x, float cutoffHz) {
    // The coefficient stays between 0 and 1 for any cutoff of zero or more, so the output moves
    // towards the input without overshooting. At 900 Hz it is about 0.12.
    float a = 1 - std::exp(-2 * kPi * cutoffHz * kDt);
    y_ += a * (x - y_);
    return y_;
  }

 private:
  float y_ = 0;
};

// State-variable filter: band-pass and high-pass outputs.
class Svf {
 public:
  // The order matters: low takes the previous band, high takes the new low, and band takes the new
  // high. The outputs belong to the latest Step, so step once per sample before reading them.
  void Step(float x, float cutoffHz, float q) {
    float f = 2 * std::sin(kPi * std::min(cutoffHz, 0.45f * kSampleRate) * kDt);
    low_ += f * band_;
    high_ = x - low_ - band_ / q;
    band_ += f * high_;
  }
  float band() const { return band_; }
  float high() const { return high_; }
  float low() const { return low_; }

 private:
  float low_ = 0, band_ = 0, high_ = 0;
};

// Samples start at zero, which Chime relies on because it adds its notes into the buffer.
std::vector<float> Buffer(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kSampleRate)); }

// Rises linearly from 0 to 1 over `attack`, then falls to about 0.37 after each further `decay`
// seconds. A negative t gives a negative level, so layers that start late must check their own
// time first.
float Env(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

// Soft saturation, normalisation to `peak` and short fades at both ends (no clicks).
void Finish(std::vector<float>& s, float peak, float drive) {
  // Saturating first lets `drive` shape the tone alone, since the scaling below sets the loudness.
  // A silent buffer skips that scaling, which would divide by zero.
  for (float& v : s) v = std::tanh(v * drive);
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
  // The fade-in lasts 16 samples, and the fade-out 441 samples (10 ms) or a quarter of a shorter
  // buffer. Both reach exactly zero at the outermost sample.
  const size_t in = 16, out = std::min<size_t>(s.size() / 4, 441);
  for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

// A gun shot: a bright noise crack swept down through a low-pass, over a falling low thump.
std::vector<float> Shot(float seconds, float crackDecay, float thumpHz, float thumpDecay, float bodyDecay,
                        float brightness, std::uint32_t seed) {
  auto s = Buffer(seconds);
  Noise noise(seed);
  LowPass lp, lpb, lp2;
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) * kDt;
    float n = noise.White();
    // With brightness 6000 and crackDecay 0.035 the cutoff starts at 6300 Hz and is near 2500 Hz
    // after 0.07 s, settling towards 300.
    float cutoff = 300 + brightness * std::exp(-t / (crackDecay * 2));
    float crack = lpb.Step(lp.Step(n, cutoff), cutoff * 1.5f) * Env(t, 0.0008f, crackDecay) * 3.0f;
    float body = lp2.Step(n, 900) * Env(t, 0.002f, bodyDecay) * 1.6f;
    float f = thumpHz * (0.45f + 0.55f * std::exp(-t / 0.03f));
    // The phase is accumulated because the pitch changes: sin(2 * kPi * f * t) with a falling f
    // would sweep differently. A thumpHz of 140 falls towards 63 Hz.
    phase += 2 * kPi * f * kDt;
    float thump = std::sin(phase) * Env(t, 0.001f, thumpDecay);
    s[i] = crack + body + thump;
  }
  return s;
}

std::vector<float> Explosion(std::uint32_t seed) {
  auto s = Buffer(1.3f);
  Noise noise(seed);
  LowPass rumble, rumble2, crackLp;
  float phase = 0, brown = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) * kDt;
    float n = noise.White();
    // A leaky running sum of the noise favours low frequencies; the clamp and the 0.998 leak keep
    // it from drifting away.
    brown = std::clamp(brown + n * 0.08f, -1.0f, 1.0f) * 0.998f;
    float crack = crackLp.Step(n, 200 + 7000 * std::exp(-t / 0.02f)) * Env(t, 0.0005f, 0.03f) * 2.5f;
    float roar = rumble.Step(n, 120 + 1500 * std::exp(-t / 0.15f)) * Env(t, 0.004f, 0.35f) * 3.0f;
    float low = rumble2.Step(brown, 180) * Env(t, 0.01f, 0.5f) * 2.5f;
    phase += 2 * kPi * (38 + 40 * std::exp(-t / 0.08f)) * kDt;
    float boom = std::sin(phase) * Env(t, 0.002f, 0.28f) * 1.2f;
    s[i] = crack + roar + low + boom;
  }
  return s;
}

std::vector<float> Splash(std::uint32_t seed) {
  auto s = Buffer(0.75f);
  Noise noise(seed);
  Svf wash;
  LowPass soft;
  // Bubbles: short sine chirps rising in pitch, at random moments after the impact.
  struct Bubble {
    float start, freq, length;
  };
  Bubble bubbles[14];
  // The bubbles draw from the same generator before the wash does, and braces evaluate left to
  // right, so their values are repeatable.
  for (auto& b : bubbles) b = {noise.Uniform(0.03f, 0.45f), noise.Uniform(500, 1400), noise.Uniform(0.03f, 0.07f)};
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) * kDt;
    float n = noise.White();
    float centre = 600 + 2600 * std::exp(-t / 0.12f);
    wash.Step(n, centre, 1.2f);
    float impact = soft.Step(n, 2500) * Env(t, 0.003f, 0.04f);
    float body = wash.band() * Env(t, 0.012f, 0.16f) * 1.8f;
    float bub = 0;
    for (const auto& b : bubbles) {
      float u = t - b.start;
      if (u < 0 || u > b.length) continue;
      // Since f multiplies u again below, the heard pitch climbs faster than f: a 1000 Hz bubble
      // ends near 4600 Hz, while f ends at 2800.
      float f = b.freq * (1 + 1.8f * u / b.length);
      bub += std::sin(2 * kPi * f * u) * std::sin(kPi * u / b.length) * 0.22f * std::exp(-b.start * 3);
    }
    s[i] = impact + body + bub;
  }
  return s;
}

// A bullet into a body: a dull low thud under a short wet smack.
std::vector<float> FleshHit(std::uint32_t seed) {
  auto s = Buffer(0.22f);
  Noise noise(seed);
  Svf smack;
  LowPass thudNoise;
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) * kDt;
    float n = noise.White();
    // The centre slides from 1400 to 500 Hz in the first 50 ms and then holds.
    smack.Step(n, 1400 - 900 * std::min(t / 0.05f, 1.0f), 2.5f);
    float wet = smack.band() * Env(t, 0.001f, 0.03f) * 2.2f;
    phase += 2 * kPi * (110 * (0.6f + 0.4f * std::exp(-t / 0.02f))) * kDt;
    float thud = std::sin(phase) * Env(t, 0.002f, 0.05f) * 1.1f + thudNoise.Step(n, 300) * Env(t, 0.001f, 0.04f) * 1.5f;
    s[i] = wet + thud;
  }
  return s;
}

// A bullet into a wooden block: a bright knock with a short hollow ring.
std::vector<float> BlockHit(std::uint32_t seed) {
  auto s = Buffer(0.2f);
  Noise noise(seed);
  Svf click;
  // Frequency in Hz, level and decay in seconds; the higher modes are quieter and die sooner.
  const float modes[][3] = {{620, 1.0f, 0.035f}, {1340, 0.55f, 0.022f}, {2270, 0.3f, 0.014f}};
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) * kDt;
    click.Step(noise.White(), 3500, 1.5f);
    float v = click.band() * Env(t, 0.0005f, 0.006f) * 2.0f;
    for (const auto& m : modes) v += m[1] * std::sin(2 * kPi * m[0] * t) * Env(t, 0.0008f, m[2]);
    s[i] = v;
  }
  return s;
}

// The shark's bite: the rush of its lunge, a crunch of teeth and water closing over.
std::vector<float> SharkBite(std::uint32_t seed) {
  auto s = Buffer(0.8f);
  Noise noise(seed);
  LowPass rush, crunchLp;
  Svf wash;
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) * kDt;
    float n = noise.White();
    float lunge = rush.Step(n, 400 + 1500 * std::min(t / 0.12f, 1.0f)) * Env(t, 0.08f, 0.06f) * 1.4f;
    // The crunch: a few hard clicks close together at about 0.12 s.
    float u = t - 0.12f;
    float crunch = 0;
    if (u > 0) {
      // The gate is fully open for about 40% of each 26 ms cycle and at 0.3 otherwise, which chops
      // the noise into separate clicks.
      float grains = (std::sin(2 * kPi * 38 * u) > 0.3f ? 1.0f : 0.3f);
      crunch = crunchLp.Step(n, 2400) * grains * Env(u, 0.001f, 0.05f) * 3.0f;
      phase += 2 * kPi * (70 + 60 * std::exp(-u / 0.04f)) * kDt;
      crunch += std::sin(phase) * Env(u, 0.002f, 0.09f) * 1.2f;
    }
    wash.Step(n, 700 + 900 * std::exp(-t / 0.3f), 1.0f);
    float water = wash.band() * Env(t, 0.15f, 0.22f) * 1.2f;
    s[i] = lunge + crunch + water;
  }
  return s;
}

std::vector<float> Chime() {
  auto s = Buffer(1.1f);
  // A rising major arpeggio of small bells, each a few inharmonic partials with their own decays.
  const float notes[] = {1046.5f, 1318.5f, 1568.0f, 2093.0f};
  // Frequency ratio to the note, level and decay in seconds. The last note stretches the decays by
  // 1.6, so its fundamental takes 0.72 s instead of 0.45.
  const float partials[][3] = {{1.0f, 1.0f, 0.45f}, {2.0f, 0.35f, 0.25f}, {3.01f, 0.15f, 0.12f}, {4.2f, 0.08f, 0.06f}};
  for (int k = 0; k < 4; ++k) {
    // Notes start 75 ms apart and ring over one another, the last from 0.225 s.
    float start = 0.075f * static_cast<float>(k);
    float level = k == 3 ? 1.0f : 0.8f;
    for (size_t i = 0; i < s.size(); ++i) {
      float t = static_cast<float>(i) * kDt - start;
      if (t < 0) continue;
      float v = 0;
      for (const auto& p : partials) v += p[1] * std::sin(2 * kPi * notes[k] * p[0] * t) * std::exp(-t / (p[2] * (k == 3 ? 1.6f : 1.0f)));
      s[i] += v * level * std::min(t / 0.002f, 1.0f);
    }
  }
  // A soft shimmer on top.
  Noise noise(7);
  Svf air;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) * kDt;
    air.Step(noise.White(), 7000, 2.0f);
    s[i] += air.band() * 0.05f * Env(t, 0.05f, 0.25f);
  }
  return s;
}
}  // namespace

// Each name becomes the stem of a WAV file name.
std::vector<Effect> MakeAll() {
  std::vector<Effect> all;
  {
    auto s = Shot(0.32f, 0.035f, 140, 0.07f, 0.09f, 6000, 11);
    Finish(s, 0.89f, 1.4f);
    all.push_back({"gun_fire", std::move(s)});
  }
  {
    auto s = Shot(0.16f, 0.02f, 180, 0.04f, 0.045f, 8000, 23);
    Finish(s, 0.85f, 1.6f);
    all.push_back({"gun_machingun_shot", std::move(s)});
  }
  {
    auto s = Shot(0.55f, 0.05f, 95, 0.12f, 0.16f, 5000, 37);
    Finish(s, 0.89f, 1.8f);
    all.push_back({"gun_shotgun_shot", std::move(s)});
  }
  {
    auto s = Explosion(41);
    Finish(s, 0.89f, 0.9f);
    all.push_back({"tnt", std::move(s)});
  }
  {
    auto s = Splash(53);
    Finish(s, 0.8f, 1.2f);
    all.push_back({"water_character", std::move(s)});
  }
  {
    auto s = Splash(61);
    // Something small falling in: the same wash, shorter and higher.
    s.resize(s.size() * 2 / 3);
    // Finish has to follow the cut to 0.5 s, so that the fade-out lands on the new end, where a
    // late bubble may still be sounding.
    Finish(s, 0.7f, 1.1f);
    all.push_back({"water_splash", std::move(s)});
  }
  {
    auto s = FleshHit(67);
    Finish(s, 0.85f, 1.5f);
    all.push_back({"hit_flesh", std::move(s)});
  }
  {
    auto s = BlockHit(71);
    Finish(s, 0.75f, 1.2f);
    all.push_back({"hit_block", std::move(s)});
  }
  {
    auto s = SharkBite(79);
    Finish(s, 0.89f, 1.4f);
    all.push_back({"shark_bite", std::move(s)});
  }
  {
    auto s = Chime();
    Finish(s, 0.75f, 0.8f);
    all.push_back({"reward", std::move(s)});
  }
  return all;
}

}  // namespace sfx
