#pragma once
// Music and sound effects on their channels.
//
// Background music plays on two alternating channels so that one piece can fade out while the next
// fades in; effects play on a small fixed set of channels, and when all are busy the one due to end
// first gives way. Clips are loaded by name, asynchronously, and kept in a least-recently-used cache
// of bounded size; a clip in use is never unloaded. Levels are decibels: a sound's own level, the
// music or effect level and the master level are added, and converted to a linear volume only when
// applied.
#include <cstdint>
#include <exception>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace Tessel {

class SoundManager : public engine::ComponentBase<SoundManager> {
 public:
  // The overlap value that means: start when the current piece ends.
  static constexpr float OverlapDurationUntilEnd = -std::numeric_limits<float>::infinity();

  // ---- Settings (set with the scene) ----
  int seChannelCount = 4;
  float masterVolume = 0;  // dB, added to every sound
  float bgmVolume = 0;     // dB, added to music
  float seVolume = 0;      // dB, added to effects
  bool muted = false;      // no new sound starts; playing ones go on
  std::string assetRootPath;
  float silenceDb = -80;   // sums at or below are not played; fades end here
  int clipCacheSize = 32;
  bool autoUpdate = true;  // advance once per frame with the scaled frame time

  // A loaded (or loading, or failed) clip in the cache.
  class Clip {
   public:
    Clip(std::string name, std::shared_ptr<engine::AudioClipRequest> request)
        : loadRequest(std::move(request)), name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    // Set when loading failed.
    const std::exception_ptr& Exception() const { return exception_; }
    const std::shared_ptr<engine::AudioClip>& AudioClip() const { return audioClip_; }
    bool Loading() const { return !audioClip_ && !exception_; }
    bool Referenced() const { return referenceCount > 0; }
    // Seconds; 0 while not loaded.
    float Length() const { return audioClip_ ? audioClip_->length() : 0; }
    // Completes the load once its request is done (reports a failure to the log once).
    void ManualUpdate();

    int referenceCount = 0;
    std::shared_ptr<engine::AudioClipRequest> loadRequest;
    std::list<Clip*>::iterator ListNode;

   private:
    std::string name_;
    std::exception_ptr exception_;
    std::shared_ptr<engine::AudioClip> audioClip_;
  };

  class ClipManager {
    // Lets names be looked up without building a string.
    struct NameHash {
      using is_transparent = void;
      size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

   public:
    ClipManager(engine::AudioSystem& audio, const std::string& rootPath, int cacheSize);
    ~ClipManager() { Dispose(); }
    ClipManager(const ClipManager&) = delete;
    ClipManager& operator=(const ClipManager&) = delete;

    // The cached clip (now the most recent), or a new one whose load has started. Adds no reference.
    Clip* Load(std::string_view name);
    void Unload(Clip* clip);
    // Removes one reference; unloads when none is left and the clip is not loading.
    void TryUnload(std::string_view name);
    // Unloads every clip without references that is not loading.
    void UnloadUnused();
    bool IsLoading(std::string_view name) const;
    float GetClipLength(std::string_view name) const;
    int Count() const { return static_cast<int>(clips_.size()); }
    bool Contains(std::string_view name) const { return clips_.find(name) != clips_.end(); }
    // Completes loads (front to back), then trims the cache.
    void ManualUpdate(float deltaTime);
    void Dispose();
    const std::string& rootPath() const { return rootPath_; }

   private:
    engine::AudioSystem& audio_;
    std::unordered_map<std::string, std::unique_ptr<Clip>, NameHash, std::equal_to<>> clips_;
    std::list<Clip*> rankedClips_;  // most recently requested first
    int cacheSize_;
    std::string rootPath_;
  };

  class Channel {
   public:
    Channel(engine::GameObject* object, engine::AudioSource* audioSource, const engine::Time& clock)
        : source(audioSource), object_(object), clock_(&clock) {}

    void RequestPlay(SoundManager::Clip* clip, float baseVolume, float volumeModifier, bool loop, float pitch, float delay,
                     float fadeDuration, bool startWithPaused, float silenceDb);
    void Stop(float fadeDuration, float silenceDb);
    void StopImmediately();
    void EndPause() { paused = false; }
    void ManualUpdate(float deltaTime, float volumeModifier, float silenceDb);
    // Applies the channel's level with `volumeModifier` to its source now, when it plays.
    void ApplyLevel(float volumeModifier);
    // Releases the clip and destroys the channel's object.
    void Dispose();

    bool Busy() const { return playRequested || Playing; }
    // The clip's name, or empty.
    const std::string& ClipName() const {
      static const std::string kNone;
      return Clip ? Clip->Name() : kNone;
    }
    bool Looping() const { return source ? source->loop() : false; }

    bool Playing = false;
    SoundManager::Clip* Clip = nullptr;
    float BaseVolume = 0;
    float Volume = 0;
    // Seconds on the engine's real-time clock at which the sound should end (infinity when looping).
    double EstimatedEndTime = 0;
    engine::Ref<engine::AudioSource> source;
    bool playRequested = false;
    bool actuallyStarted = false;
    float delay = 0;
    float fadeSpeed = 0;  // dB per second; 0 = not fading
    float fadedVolume = 0;
    bool paused = false;

   private:
    void TryPlay(float deltaTime);
    engine::Ref<engine::GameObject> object_;
    const engine::Time* clock_;
  };

  SoundManager() = default;
  // Copies the settings only.
  SoundManager(const SoundManager& o);
  ~SoundManager() override;

  // The initialised manager of `engine`, or null.
  static SoundManager* Instance(engine::Engine& engine);

  void Initialize();
  bool initialized() const { return clipManager_ != nullptr; }
  void ManualUpdate(float deltaTime);

  void PlaySe(std::string_view name, float volume = 0, bool loop = false, bool stopSame = true, float pitch = 1,
              float delay = 0);
  void StopSe(std::string_view name, float fadeDuration = 0);
  void StopAllLoopSe();
  void StopAllSe();
  void PlayBgm(const std::string& name, float volume = 0, bool loop = true, float fadeOutDuration = 0.5f,
               float fadeInDuration = 0, float overlapDuration = 0, bool ignoreSame = true);
  void ReserveBgm(const std::string& name, float volume = 0, bool loop = true, float fadeInDuration = 0,
                  bool ignoreSame = true);
  void StopBgm(float fadeDuration = 0.5f);
  void StopAll(bool immediately = false);
  void UnloadUnused();

  // Silences every sound at once, music included: what plays goes on unheard (the music keeps its
  // place and is heard again the moment the silence is lifted) and no new effect starts. `muted`,
  // by contrast, only keeps new sounds from starting.
  bool silenced() const { return silenced_; }
  void SetSilenced(bool on);
  // Applies the master, music and effect levels and the silence to every playing sound now rather
  // than at the next update (settings changed while the game stands paused).
  void ApplyLevels();

  bool Muted() const { return muted; }
  void SetMuted(bool on) { muted = on; }
  float MasterVolume() const { return masterVolume; }
  void SetMasterVolume(float db) { masterVolume = db; }
  bool BgmPlaying() const;
  bool BgmLooping() const;
  std::string BgmName() const;
  bool IsClipLoading(std::string_view name) const;
  // Starts loading the clip `name` unless it is cached, so that playing it later finds it loaded
  // and allocates nothing for it.
  void Preload(std::string_view name);
  bool IsAnyClipLoading(const std::vector<std::string>& names) const;

  static float ToDecibel(float value);
  static float FromDecibel(float decibel);

  const std::vector<Channel>& seChannels() const { return seChannels_; }
  const std::vector<Channel>& bgmChannels() const { return bgmChannels_; }
  ClipManager* clipManager() const { return clipManager_.get(); }
  int nextBgmChannelIndex() const { return nextBgmChannelIndex_; }
  bool bgmReserved() const { return bgmReserved_; }

  void Update() override;
  void OnDestroy() override;

 private:
  void PlayBgmInternal(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
                       float overlapDuration, bool ignoreSame);
  Channel MakeChannel(const std::string& name);
  float SeModifier() const;
  float BgmModifier() const;
  void Dispose();

  std::vector<Channel> seChannels_;
  std::vector<Channel> bgmChannels_;
  int nextBgmChannelIndex_ = 0;
  std::unique_ptr<ClipManager> clipManager_;
  bool bgmReserved_ = false;
  bool silenced_ = false;
};

}  // namespace Tessel
