#pragma once
// The software mixer: a fixed set of voices, each playing one clip with its own volume, pitch (by
// resampling with linear interpolation), loop flag and play position, summed as float stereo.
// Volume changes of a playing voice are ramped over one mix buffer, so fades do not click.
//
// Thread use: the device backend calls Mix from its audio thread; everything else is called from the
// main thread. A mutex guards the voices; clips are only released on the main thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class Mixer {
 public:
  static constexpr int kMaxVoices = 64;

  explicit Mixer(int outputRate = 48000);

  int outputRate() const { return outputRate_; }

  // A free voice, or -1 when all are taken.
  int AcquireVoice();
  void ReleaseVoice(int voice);

  void SetClip(int voice, std::shared_ptr<const AudioClip> clip);
  // Starts from the current position (0 after a stop or the end of the clip).
  void Play(int voice);
  // Stops and rewinds.
  void Stop(int voice);
  void SetPaused(int voice, bool paused);
  void SetVolume(int voice, float linearVolume);
  void SetPitch(int voice, float pitch);
  void SetLoop(int voice, bool loop);
  void SetTime(int voice, double seconds);
  // The pause of everything: while set, every voice holds its place except those that ignore it
  // (the music under a pause menu). A held voice still counts as playing.
  void SetAllPaused(bool paused);
  bool allPaused() const;
  void SetIgnoresPause(int voice, bool ignores);

  // Playing: started and neither stopped, paused nor at the end of a non-looping clip.
  bool IsPlaying(int voice) const;
  bool IsPaused(int voice) const;
  // Play position in seconds of the clip.
  double Time(int voice) const;
  int activeVoices() const;

  // Adds every playing voice into `out` (interleaved stereo, `frames` frames; cleared first) and
  // advances their positions. Clamps the sum to [-1, 1].
  void Mix(float* out, int frames);
  // Peak of the last Mix call (for meters and tests).
  float lastPeak() const { return lastPeak_.load(std::memory_order_relaxed); }

 private:
  struct Voice {
    bool used = false;
    bool playing = false;
    bool paused = false;
    bool loop = false;
    bool ignoresPause = false;
    float volume = 1;
    float gain = 1;  // the volume reached by the last mix; changes are ramped over one buffer
    float pitch = 1;
    double position = 0;  // in source frames
    std::shared_ptr<const AudioClip> clip;
  };
  bool Valid(int v) const { return v >= 0 && v < kMaxVoices; }

  mutable std::mutex mutex_;
  Voice voices_[kMaxVoices];
  bool allPaused_ = false;
  int outputRate_;
  std::atomic<float> lastPeak_{0};
};

}  // namespace engine
