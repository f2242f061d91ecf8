#include "tools/sfx_synth/music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sfx {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kTail = 3.0f;  // seconds rendered past the loop's end, folded back onto its start

float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A track: the loop plus its tail, written note by note.
class Track {
 public:
  explicit Track(float loopSeconds)
      : loop_(static_cast<size_t>(loopSeconds * kSampleRate)),
        samples_(loop_ + static_cast<size_t>(kTail * kSampleRate)) {}

  // Adds `voice(t)` for t in [0, seconds) starting at `start` seconds.
  template <class Voice>
  void Add(float start, float seconds, Voice voice) {
    const auto first = static_cast<size_t>(start * kSampleRate);
    const auto count = static_cast<size_t>(seconds * kSampleRate);
    for (size_t i = 0; i < count && first + i < samples_.size(); ++i)
      samples_[first + i] += voice(static_cast<float>(i) / kSampleRate);
  }

  // The loop with its tail folded in, saturated softly and scaled to `peak`.
  std::vector<float> Finish(float peak) {
    std::vector<float> out(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(loop_));
    for (size_t i = loop_; i < samples_.size(); ++i) out[(i - loop_) % loop_] += samples_[i];
    for (float& v : out) v = std::tanh(v * 1.2f);
    float m = 0;
    for (float v : out) m = std::max(m, std::abs(v));
    if (m > 0)
      for (float& v : out) v *= peak / m;
    return out;
  }

 private:
  size_t loop_;
  std::vector<float> samples_;
};

float Decay(float t, float attack, float decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

// A soft pad note: detuned triangles with a slow swell and release.
auto Pad(float hz, float seconds, float level) {
  return [=](float t) {
    const float swell = std::min(t / 0.4f, 1.0f) * std::min((seconds - t) / 0.6f, 1.0f);
    float v = 0;
    for (float detune : {0.997f, 1.0f, 1.004f}) {
      const float phase = std::fmod(t * hz * detune, 1.0f);
      v += 4.0f * std::abs(phase - 0.5f) - 1.0f;
    }
    return level * std::max(swell, 0.0f) * v / 3.0f;
  };
}

// A plucked note: a few harmonics that fade faster the higher they are.
auto Pluck(float hz, float level, float decay) {
  return [=](float t) {
    float v = 0;
    for (int h = 1; h <= 4; ++h)
      v += std::sin(2 * kPi * hz * static_cast<float>(h) * t) * std::exp(-t * static_cast<float>(h) / decay) /
           static_cast<float>(h);
    return level * std::min(t / 0.003f, 1.0f) * v;
  };
}

// A round bass note with a short bite.
auto Bass(float hz, float level) {
  return [=](float t) {
    const float body = std::sin(2 * kPi * hz * t) + 0.3f * std::sin(4 * kPi * hz * t) * std::exp(-t / 0.05f);
    return level * Decay(t, 0.005f, 0.22f) * body;
  };
}

// A bell: two inharmonic partials.
auto Bell(float hz, float level) {
  return [=](float t) {
    return level * Decay(t, 0.004f, 0.9f) * (std::sin(2 * kPi * hz * t) + 0.35f * std::sin(2 * kPi * hz * 2.76f * t) * std::exp(-t / 0.3f));
  };
}

auto Kick(float level) {
  return [=](float t) {
    const float hz = 48 + 90 * std::exp(-t / 0.03f);
    return level * Decay(t, 0.002f, 0.12f) * std::sin(2 * kPi * hz * t);
  };
}

// Noise from a fixed seed per hit, so every hit of the loop sounds alike.
auto NoiseHit(std::uint32_t seed, float level, float decay, float brightness) {
  return [=](float t) mutable {
    seed = seed * 1664525u + 1013904223u;
    const float white = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    return level * Decay(t, 0.001f, decay) * white * brightness;
  };
}

std::vector<float> Theme() {
  constexpr float beat = 0.5f;  // 120 beats a minute
  constexpr float bar = 4 * beat;
  Track track(8 * bar);
  // C, A minor, F, G, twice; chords as MIDI notes.
  const int roots[4] = {48, 45, 41, 43};
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
  for (int b = 0; b < 8; ++b) {
    const int c = b % 4;
    const float at = static_cast<float>(b) * bar;
    for (int n : chords[c]) track.Add(at, bar + 0.4f, Pad(Midi(n), bar + 0.4f, 0.10f));
    for (int e = 0; e < 8; ++e) {
      const float t = at + static_cast<float>(e) * beat / 2;
      track.Add(t, 0.5f, Bass(Midi(roots[c] - 12 + (e % 4 == 3 ? 12 : 0)), 0.30f));
      track.Add(t, 0.6f, Pluck(Midi(chords[c][arp[e]] + 12), 0.10f, 0.18f));
    }
    for (int q = 0; q < 4; ++q) {
      const float t = at + static_cast<float>(q) * beat;
      if (q % 2 == 0) track.Add(t, 0.3f, Kick(0.55f));
      if (q % 2 == 1) track.Add(t, 0.25f, NoiseHit(7u + static_cast<std::uint32_t>(q), 0.16f, 0.08f, 1.0f));
      track.Add(t + beat / 2, 0.05f, NoiseHit(11u, 0.05f, 0.015f, 1.0f));
    }
  }
  return track.Finish(0.45f);
}

std::vector<float> Calm() {
  constexpr float bar = 3.0f;  // four slow bars
  Track track(4 * bar);
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
  const int line[8] = {76, 72, 69, 72, 74, 71, 67, 71};
  for (int b = 0; b < 4; ++b) {
    const float at = static_cast<float>(b) * bar;
    for (int n : chords[b]) track.Add(at, bar + 0.8f, Pad(Midi(n), bar + 0.8f, 0.12f));
    track.Add(at, bar, Bass(Midi(chords[b][0] - 24), 0.12f));
    for (int k = 0; k < 2; ++k) track.Add(at + static_cast<float>(k) * bar / 2, 2.5f, Bell(Midi(line[b * 2 + k]), 0.08f));
  }
  return track.Finish(0.35f);
}

}  // namespace

std::vector<Effect> MakeMusic() { return {{"music_theme", Theme()}, {"music_calm", Calm()}}; }

}  // namespace sfx
