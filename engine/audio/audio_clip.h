#pragma once
// A decoded sound: interleaved float samples in [-1, 1] at a sample rate.
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  AudioClip() = default;
  AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
      : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), samples_(std::move(samples)) {}

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  int channels() const { return channels_; }
  int frequency() const { return sampleRate_; }
  // Sample frames (one sample per channel each).
  long samples() const { return channels_ > 0 ? static_cast<long>(samples_.size()) / channels_ : 0; }
  // Seconds.
  float length() const {
    return sampleRate_ > 0 ? static_cast<float>(samples()) / static_cast<float>(sampleRate_) : 0;
  }
  const std::vector<float>& data() const { return samples_; }

 private:
  std::string name_;
  int channels_ = 1;
  int sampleRate_ = 44100;
  std::vector<float> samples_;
};

}  // namespace engine
