#pragma once
// A component that plays one clip at a time through the engine's mixer: volume (linear), pitch,
// loop, play position. Copies take the settings and clip, not the playing state.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;

class AudioSource final : public ComponentBase<AudioSource> {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource& o)
      : ComponentBase(o),
        clip_(o.clip_),
        volume_(o.volume_),
        pitch_(o.pitch_),
        loop_(o.loop_),
        ignoreListenerPause_(o.ignoreListenerPause_) {}
  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // Changing the clip stops the source.
  void set_clip(std::shared_ptr<AudioClip> clip);
  float volume() const { return volume_; }
  void set_volume(float v);
  float pitch() const { return pitch_; }
  void set_pitch(float p);
  bool loop() const { return loop_; }
  void set_loop(bool on);
  // Keeps playing while the game is paused (see Mixer::SetAllPaused); off by default.
  bool ignoreListenerPause() const { return ignoreListenerPause_; }
  void set_ignoreListenerPause(bool on);

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  // Play position in seconds.
  float time() const;
  void set_time(float seconds);

  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool EnsureVoice();
  void ReleaseVoice();

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool ignoreListenerPause_ = false;
  AudioSystem* system_ = nullptr;
  int voice_ = -1;
};

}  // namespace engine
