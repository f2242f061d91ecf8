/*
 * Keeps a fixed table of voices and renders them to stereo on request. The setters only change
 * fields of a voice under the mutex, and Mix reads those fields under the same mutex, so a change
 * is heard from the next buffer on. Mix holds the lock for the whole sum over the voices, so a
 * setter called meanwhile waits for it. A voice is acquired, given a clip and then played; Mix
 * itself moves the position on and clears the playing flag at the end of a clip that does not
 * loop.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {}

// Takes the lowest free slot and resets it to the defaults, so no volume, loop flag or pause
// exemption carries over from an earlier user.
int Mixer::AcquireVoice() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int i = 0; i < kMaxVoices; ++i) {
    if (!voices_[i].used) {
      voices_[i] = Voice();
      voices_[i].used = true;
      return i;
    }
  }
  return -1;
}

void Mixer::ReleaseVoice(int v) {
  if (!Valid(v)) return;
  // Declared outside the locked block so that a last reference to the clip is dropped after the
  // mutex is free; freeing the samples under the lock would hold up Mix.
  std::shared_ptr<const AudioClip> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(voices_[v].clip);
    voices_[v] = Voice();
  }
}

void Mixer::SetClip(int v, std::shared_ptr<const AudioClip> clip) {
  if (!Valid(v)) return;
  std::shared_ptr<const AudioClip> old;  // released after the lock, on this thread
  std::lock_guard<std::mutex> lock(mutex_);
  Voice& voice = voices_[v];
  old = std::move(voice.clip);
  voice.clip = std::move(clip);
  // The old position counts frames of the old clip, so a new clip starts stopped and rewound, and
  // needs its own Play.
  voice.playing = false;
  voice.paused = false;
  voice.position = 0;
}

void Mixer::Play(int v) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Voice& voice = voices_[v];
  if (!voice.clip || voice.clip->samples() == 0) return;
  // SetTime can leave the position exactly at the end, where nothing is left to play, so Play
  // starts over from there.
  if (voice.position >= static_cast<double>(voice.clip->samples())) voice.position = 0;
  voice.playing = true;
  voice.paused = false;
  // Begins at the set volume with no ramp; otherwise the first buffer would slide from whatever
  // gain the voice last had.
  voice.gain = voice.volume;
}

void Mixer::Stop(int v) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  voices_[v].playing = false;
  voices_[v].paused = false;
  voices_[v].position = 0;
}

void Mixer::SetPaused(int v, bool paused) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The flag is kept apart from playing, so the position survives a pause, and a voice that is not
  // playing reports neither playing nor paused.
  voices_[v].paused = paused;
}

void Mixer::SetVolume(int v, float volume) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  voices_[v].volume = std::max(volume, 0.0f);
}

void Mixer::SetPitch(int v, float pitch) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  voices_[v].pitch = std::max(pitch, 0.0f);
}

void Mixer::SetLoop(int v, bool loop) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  voices_[v].loop = loop;
}

void Mixer::SetTime(int v, double seconds) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  Voice& voice = voices_[v];
  if (!voice.clip) return;
  double frames = static_cast<double>(voice.clip->samples());
  // Seconds become source frames: 0.5 s of a 44100 Hz clip is frame 22050. Both ends are allowed,
  // the upper one being one past the last frame.
  voice.position = std::clamp(seconds * voice.clip->frequency(), 0.0, frames);
}

void Mixer::SetAllPaused(bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  allPaused_ = paused;
}

bool Mixer::allPaused() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return allPaused_;
}

void Mixer::SetIgnoresPause(int v, bool ignores) {
  if (!Valid(v)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  voices_[v].ignoresPause = ignores;
}

bool Mixer::IsPlaying(int v) const {
  if (!Valid(v)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return voices_[v].playing && !voices_[v].paused;
}

bool Mixer::IsPaused(int v) const {
  if (!Valid(v)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return voices_[v].playing && voices_[v].paused;
}

double Mixer::Time(int v) const {
  if (!Valid(v)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  const Voice& voice = voices_[v];
  return voice.clip ? voice.position / voice.clip->frequency() : 0;
}

int Mixer::activeVoices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const Voice& v : voices_)
    if (v.used && v.playing && !v.paused) ++n;
  return n;
}

void Mixer::Mix(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  std::lock_guard<std::mutex> lock(mutex_);
  for (Voice& voice : voices_) {
    if (!voice.used || !voice.playing || voice.paused || !voice.clip) continue;
    // Skipping before anything is touched leaves position and gain as they were, so the voice
    // resumes where it was held.
    if (allPaused_ && !voice.ignoresPause) continue;
    const AudioClip& clip = *voice.clip;
    const long length = clip.samples();
    const int ch = clip.channels();
    const float* data = clip.data().data();
    if (length <= 0) {
      voice.playing = false;
      continue;
    }
    // Source frames to move per output frame: a 44100 Hz clip at pitch 1 and 48000 Hz output steps
    // by 0.91875. Pitch 0 keeps the voice on one spot while it still counts as playing.
    const double step = static_cast<double>(voice.pitch) * clip.frequency() / outputRate_;
    const float gainFrom = voice.gain;
    // The ramp uses f + 1, so the last frame lands on the new volume: from 1 to 0 over 4 frames
    // the gains are 0.75, 0.5, 0.25 and 0. The next buffer then carries on from there without a
    // jump.
    const float gainStep = (voice.volume - voice.gain) / static_cast<float>(frames);
    voice.gain = voice.volume;
    double pos = voice.position;
    // While the next sample is inside the clip, neither its end nor its loop needs a look: the
    // same sums as the general loop below, which takes over near the end.
    const double lastStart = static_cast<double>(length - 1);
    int f = 0;
    // The channel test sits outside the loops to keep it out of the per-sample work. Of a clip
    // with more than two channels, just the first two are heard; a mono clip goes to both sides.
    if (ch > 1) {
      for (; f < frames && pos < lastStart; ++f, pos += step) {
        const auto i0 = static_cast<long>(pos);
        const auto frac = static_cast<float>(pos - static_cast<double>(i0));
        const float* a = data + i0 * ch;
        const float* b = a + ch;
        const float gain = gainFrom + gainStep * static_cast<float>(f + 1);
        out[2 * f] += (a[0] + (b[0] - a[0]) * frac) * gain;
        out[2 * f + 1] += (a[1] + (b[1] - a[1]) * frac) * gain;
      }
    } else {
      for (; f < frames && pos < lastStart; ++f, pos += step) {
        const auto i0 = static_cast<long>(pos);
        const auto frac = static_cast<float>(pos - static_cast<double>(i0));
        const float* a = data + i0 * ch;
        const float* b = a + ch;
        const float left = a[0] + (b[0] - a[0]) * frac;
        const float gain = gainFrom + gainStep * static_cast<float>(f + 1);
        out[2 * f] += left * gain;
        out[2 * f + 1] += left * gain;
      }
    }
    for (; f < frames; ++f) {
      if (pos >= static_cast<double>(length)) {
        if (voice.loop) {
          // Keeps the fraction past the end so that the loop stays in time: position 100.5 in a
          // clip of 100 frames becomes 0.5. The remainder also copes with a step longer than the
          // clip.
          pos = std::fmod(pos, static_cast<double>(length));
        } else {
          voice.playing = false;
          pos = 0;
          break;
        }
      }
      auto i0 = static_cast<long>(pos);
      // The last frame blends into the first when looping, which makes the seam continuous;
      // otherwise it blends with itself, so nothing is read past the data.
      long i1 = i0 + 1 < length ? i0 + 1 : (voice.loop ? 0 : i0);
      auto frac = static_cast<float>(pos - static_cast<double>(i0));
      const float* a = data + i0 * ch;
      const float* b = data + i1 * ch;
      float left = a[0] + (b[0] - a[0]) * frac;
      float right = ch > 1 ? a[1] + (b[1] - a[1]) * frac : left;
      const float gain = gainFrom + gainStep * static_cast<float>(f + 1);
      out[2 * f] += left * gain;
      out[2 * f + 1] += right * gain;
      pos += step;
    }
    // The end may fall exactly on the buffer's last frame, where the loop exits before its own
    // check. Ending here lets IsPlaying turn false now and not one buffer later.
    if (voice.playing && pos >= static_cast<double>(length) && !voice.loop) {
      voice.playing = false;
      pos = 0;
    }
    voice.position = pos;
  }
  float peak = 0;
  for (int i = 0; i < frames * 2; ++i) {
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
    peak = std::max(peak, std::abs(out[i]));
  }
  // The peak is measured after clamping, so it is at most 1. Relaxed order is enough because no
  // other data is published through it.
  lastPeak_.store(peak, std::memory_order_relaxed);
}

}  // namespace engine
