/*
 * Keeps a sound's settings in the component and mirrors them to a mixer voice while it holds one.
 * The voice is acquired on the first Play or set_time; until then the setters only store their
 * values. It is given back on destruction, not on Stop.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"

namespace engine {

AudioSource::~AudioSource() { ReleaseVoice(); }

// Fails without a game object or when the mixer gives no voice. A new voice receives all the
// stored settings, since setters called earlier never reached the mixer.
bool AudioSource::EnsureVoice() {
  if (voice_ >= 0) return true;
  if (!gameObject()) return false;
  system_ = &AudioSystem::Of(engine());
  voice_ = system_->mixer().AcquireVoice();
  if (voice_ < 0) return false;
  Mixer& m = system_->mixer();
  m.SetClip(voice_, clip_);
  m.SetVolume(voice_, volume_);
  m.SetPitch(voice_, pitch_);
  m.SetLoop(voice_, loop_);
  m.SetIgnoresPause(voice_, ignoreListenerPause_);
  return true;
}

void AudioSource::ReleaseVoice() {
  if (voice_ >= 0 && system_) system_->mixer().ReleaseVoice(voice_);
  // Marks the voice as gone, so OnDestroy followed by the destructor releases it only once.
  voice_ = -1;
}

void AudioSource::set_clip(std::shared_ptr<AudioClip> clip) {
  clip_ = std::move(clip);
  if (voice_ >= 0) system_->mixer().SetClip(voice_, clip_);
}

void AudioSource::set_volume(float v) {
  volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
  if (voice_ >= 0) system_->mixer().SetVolume(voice_, volume_);
}

void AudioSource::set_pitch(float p) {
  pitch_ = p;
  if (voice_ >= 0) system_->mixer().SetPitch(voice_, pitch_);
}

void AudioSource::set_loop(bool on) {
  loop_ = on;
  if (voice_ >= 0) system_->mixer().SetLoop(voice_, loop_);
}

void AudioSource::set_ignoreListenerPause(bool on) {
  ignoreListenerPause_ = on;
  if (voice_ >= 0) system_->mixer().SetIgnoresPause(voice_, on);
}

void AudioSource::Play() {
  if (!clip_ || !EnsureVoice()) return;
  system_->mixer().Stop(voice_);
  system_->mixer().Play(voice_);
}

void AudioSource::Stop() {
  if (voice_ >= 0) system_->mixer().Stop(voice_);
}

void AudioSource::Pause() {
  if (voice_ >= 0) system_->mixer().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
  if (voice_ >= 0) system_->mixer().SetPaused(voice_, false);
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && system_->mixer().IsPlaying(voice_); }

float AudioSource::time() const {
  return voice_ >= 0 ? static_cast<float>(system_->mixer().Time(voice_)) : 0.0f;
}

void AudioSource::set_time(float seconds) {
  if (EnsureVoice()) system_->mixer().SetTime(voice_, seconds);
}

// The voice is kept while disabled, so a later Play need not acquire another.
void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseVoice(); }

}  // namespace engine
