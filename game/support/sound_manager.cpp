/*
 * Plays music and effects by moving a set of channels on once per update, each wrapping one audio
 * source. An update first completes clip loads and trims the cache, then advances the effect
 * channels, then the music channels, and last releases a reserved piece. A play request takes a
 * clip from the cache and hands it to a channel, which starts its source once the delay is spent
 * and the clip is loaded. Channels hold plain pointers into the cache, and the reference counts
 * they raise and lower keep those clips from being trimmed. Initialize must run before a play
 * request has any effect.
 */
#include "game/support/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace Tessel {

namespace {
// The initialised manager of an engine (kept as an engine service rather than a global).
struct SoundManagerInstance {
  // Dispose empties this when it names the manager going away, so Instance then returns null
  // although the service itself stays provided.
  engine::Ref<SoundManager> manager;
};
// The lowest finite float, used as a level that FromDecibel turns into exactly 0.
constexpr float kMostNegative = -3.4028235e38f;
}  // namespace

// ---- Clip ----

void SoundManager::Clip::ManualUpdate() {
  // Setting either the clip or the exception ends Loading(), so this test lets each request be
  // handled, and a failure logged, only once.
  if (!Loading() || !loadRequest || !loadRequest->isDone()) return;
  if (loadRequest->clip()) {
    audioClip_ = loadRequest->clip();
    return;
  }
  std::string message = loadRequest->otherAssetType().empty()
                            ? "can't load asset name=" + name_
                            : "the asset is not AudioClip type=" + loadRequest->otherAssetType();
  // A failed clip stays in the cache: Load keeps returning it and RequestPlay refuses it, so the
  // load is not tried again until the entry has been unloaded.
  exception_ = std::make_exception_ptr(std::runtime_error(message));
  engine::Log::Exception(exception_);
}

// ---- ClipManager ----

SoundManager::ClipManager::ClipManager(engine::AudioSystem& audio, const std::string& rootPath, int cacheSize)
    : audio_(audio), cacheSize_(cacheSize), rootPath_(rootPath.empty() ? rootPath : rootPath + "/") {}

SoundManager::Clip* SoundManager::ClipManager::Load(std::string_view name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) {
    Clip* clip = it->second.get();
    // Splicing relinks the node without invalidating iterators, so ListNode stays right after the
    // move to the front.
    rankedClips_.splice(rankedClips_.begin(), rankedClips_, clip->ListNode);
    return clip;
  }
  std::string key(name);
  auto clip = std::make_unique<Clip>(key, audio_.LoadAsync(rootPath_ + key));
  Clip* raw = clip.get();
  rankedClips_.push_front(raw);
  // Each clip remembers its own list position, which lets Load and Unload reach it without
  // searching the list.
  raw->ListNode = rankedClips_.begin();
  clips_.emplace(std::move(key), std::move(clip));
  return raw;
}

// Checks no references itself; the callers here do that first. The clip must still be alive,
// because its name is read to find the entry.
void SoundManager::ClipManager::Unload(Clip* clip) {
  if (!clip) return;
  auto it = clips_.find(clip->Name());
  if (it == clips_.end() || it->second.get() != clip) return;
  // The list node goes first: erasing the map entry destroys the clip, and ListNode with it.
  rankedClips_.erase(clip->ListNode);
  clips_.erase(it);  // the loaded samples go with the last holder
}

void SoundManager::ClipManager::TryUnload(std::string_view name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) return;
  Clip* clip = it->second.get();
  --clip->referenceCount;
  if (clip->referenceCount <= 0 && !clip->Loading()) Unload(clip);
}

void SoundManager::ClipManager::UnloadUnused() {
  for (auto it = rankedClips_.begin(); it != rankedClips_.end();) {
    // The iterator steps on before Unload erases the node it was standing on.
    Clip* clip = *it++;
    if (!clip->Referenced() && !clip->Loading()) Unload(clip);
  }
}

bool SoundManager::ClipManager::IsLoading(std::string_view name) const {
  auto it = clips_.find(name);
  return it != clips_.end() && it->second->Loading();
}

float SoundManager::ClipManager::GetClipLength(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? 0 : it->second->Length();
}

void SoundManager::ClipManager::ManualUpdate(float) {
  for (Clip* clip : rankedClips_) clip->ManualUpdate();
  // Trim from the least recently requested end; clips in use or loading are skipped.
  auto it = rankedClips_.end();
  // With a cache size of 2 and the ranking A, B, C, D where D is playing, D is skipped, C and B
  // are unloaded, and the loop stops at A, D. When too many clips are in use or loading, the cache
  // stays above its size until a later update.
  while (it != rankedClips_.begin() && static_cast<int>(rankedClips_.size()) > cacheSize_) {
    --it;
    Clip* clip = *it;
    if (clip->referenceCount < 1 && !clip->Loading()) {
      // Moves off the node about to be erased; the next decrement then lands on the clip ranked
      // just before it.
      it = std::next(it);
      Unload(clip);
    }
  }
}

void SoundManager::ClipManager::Dispose() {
  rankedClips_.clear();
  clips_.clear();
}

// ---- Channel ----

void SoundManager::Channel::RequestPlay(SoundManager::Clip* clip, float baseVolume, float volumeModifier, bool loop,
                                        float pitch, float delaySeconds, float fadeDuration, bool startWithPaused,
                                        float silenceDb) {
  // A missing or failed clip leaves the channel as it was, so whatever it is playing goes on.
  if (!clip || clip->Exception()) return;
  StopImmediately();
  BaseVolume = baseVolume;
  Volume = baseVolume;
  if (auto* s = source.get()) {
    s->set_loop(loop);
    s->set_pitch(pitch);
  }
  Clip = clip;
  // Balanced by the decrement in StopImmediately, which every end of playback passes through.
  ++clip->referenceCount;
  playRequested = true;
  if (fadeDuration != 0) {
    fadeSpeed = (baseVolume - silenceDb) / fadeDuration;
    fadedVolume = silenceDb;
  } else {
    fadeSpeed = 0;
    fadedVolume = baseVolume;
  }
  if (auto* s = source.get()) s->set_volume(FromDecibel(fadedVolume + volumeModifier));
  delay = delaySeconds;
  paused = startWithPaused;
  // A step of zero time lets a loaded clip without delay start within this call instead of at the
  // next update.
  ManualUpdate(0, volumeModifier, silenceDb);
  // The clip may have been released above (a failed load); the estimate then no longer matters.
  EstimatedEndTime = loop ? std::numeric_limits<double>::infinity()
                          : clock_->realtimeSinceStartupAsDouble() + static_cast<double>(clip->Length());
}

// Only sets the fade speed; the source stops in a later ManualUpdate. From 0 dB to a silence of
// -80 dB in 0.5 s the speed is -160 dB per second.
void SoundManager::Channel::Stop(float fadeDuration, float silenceDb) {
  // A zero duration (or a level already at silence) stops at the next update, whatever its time.
  fadeSpeed = fadeDuration > 0 ? (silenceDb - BaseVolume) / fadeDuration : -std::numeric_limits<float>::infinity();
  if (!(fadeSpeed < 0)) fadeSpeed = -std::numeric_limits<float>::infinity();
}

// Drops the reference but leaves the clip cached, for the trim or UnloadUnused to remove.
// Repeating the call is harmless, since the clip pointer is cleared with the count.
void SoundManager::Channel::StopImmediately() {
  if (auto* s = source.get()) s->Stop();
  if (Clip) {
    --Clip->referenceCount;
    Clip = nullptr;
  }
  playRequested = false;
  actuallyStarted = false;
  Playing = false;
}

void SoundManager::Channel::TryPlay(float deltaTime) {
  float before = delay;
  delay -= deltaTime;
  // Tests the delay as it stood before this step: 0.1 s with steps of 0.06 s goes to 0.04, then
  // -0.02, and starts on the third call. The delay also runs down while the clip loads, so the two
  // waits overlap.
  if (before > 0 || (Clip && Clip->Loading())) return;
  playRequested = false;
  if (Clip && Clip->AudioClip()) {
    if (auto* s = source.get()) {
      s->set_clip(Clip->AudioClip());
      s->Play();
    }
    Playing = true;
  } else {
    StopImmediately();  // the load failed: idle, and the clip is not held any more
  }
}

void SoundManager::Channel::ManualUpdate(float deltaTime, float volumeModifier, float silenceDb) {
  // A paused channel stands still entirely: its delay does not run and its source is not started.
  if (paused) return;
  if (playRequested) TryPlay(deltaTime);
  if (!Playing) return;
  if (fadeSpeed != 0) {
    if (std::isinf(fadeSpeed) && fadeSpeed < 0)
      fadedVolume = silenceDb;
    else
      fadedVolume = std::clamp(fadedVolume + fadeSpeed * deltaTime, silenceDb, 0.0f);
    if (fadedVolume <= silenceDb && fadeSpeed < 0) {
      StopImmediately();
      return;
    }
  }
  engine::AudioSource* s = source.get();
  if (!s) return;
  if (s->isPlaying()) {
    float level = fadedVolume + volumeModifier;
    if (level != Volume) {
      s->set_volume(FromDecibel(level));
      Volume = level;
    }
    // A source that is not playing counts as finished only after its position has once been seen
    // past zero, so one that has not got going yet is not released early.
    if (s->time() != 0) actuallyStarted = true;
  } else if (actuallyStarted) {
    StopImmediately();
  }
}

void SoundManager::Channel::ApplyLevel(float volumeModifier) {
  engine::AudioSource* s = source.get();
  if (!Playing || !s) return;
  const float level = fadedVolume + volumeModifier;
  if (level != Volume) {
    s->set_volume(FromDecibel(level));
    Volume = level;
  }
}

void SoundManager::Channel::Dispose() {
  StopImmediately();
  if (engine::GameObject* o = object_.get())
    if (!o->destroying()) o->scene()->Destroy(o);
  object_.reset();
  source.reset();
}

// ---- SoundManager ----

SoundManager::SoundManager(const SoundManager& o)
    : ComponentBase(o),
      seChannelCount(o.seChannelCount),
      masterVolume(o.masterVolume),
      bgmVolume(o.bgmVolume),
      seVolume(o.seVolume),
      muted(o.muted),
      assetRootPath(o.assetRootPath),
      silenceDb(o.silenceDb),
      clipCacheSize(o.clipCacheSize),
      autoUpdate(o.autoUpdate) {}

SoundManager::~SoundManager() = default;

// Null before Initialize and again after the registered manager is disposed.
SoundManager* SoundManager::Instance(engine::Engine& engine) {
  auto* holder = engine.Get<SoundManagerInstance>();
  return holder ? holder->manager.get() : nullptr;
}

SoundManager::Channel SoundManager::MakeChannel(const std::string& name) {
  engine::GameObject* child = engine().scene().CreateGameObject(name, transform());
  auto* source = child->AddComponent<engine::AudioSource>();
  return Channel(child, source, engine().time());
}

// The channel count, root path and cache size are read here only; changing them later has no
// effect while the manager stays initialised.
void SoundManager::Initialize() {
  if (initialized()) return;
  engine::AudioSystem& audio = engine::AudioSystem::Of(engine());
  bgmChannels_.clear();
  seChannels_.clear();
  bgmChannels_.push_back(MakeChannel("BgmChannel0"));
  bgmChannels_.push_back(MakeChannel("BgmChannel1"));
  // The music plays on behind a pause menu, where its level can be set and heard.
  for (Channel& c : bgmChannels_)
    if (engine::AudioSource* s = c.source.get()) s->set_ignoreListenerPause(true);
  for (int i = 0; i < seChannelCount; ++i) seChannels_.push_back(MakeChannel("SeChannel" + std::to_string(i)));
  clipManager_ = std::make_unique<ClipManager>(audio, assetRootPath, clipCacheSize);
  auto holder = std::make_shared<SoundManagerInstance>();
  holder->manager = this;
  engine().Provide<SoundManagerInstance>(holder);
}

void SoundManager::Update() {
  if (autoUpdate && initialized()) ManualUpdate(engine().time().deltaTime());
}

void SoundManager::ManualUpdate(float deltaTime) {
  if (!clipManager_) return;
  // Runs before the channels so that a clip whose load completes now can start in this same
  // update.
  clipManager_->ManualUpdate(deltaTime);
  for (Channel& c : seChannels_) c.ManualUpdate(deltaTime, SeModifier(), silenceDb);
  for (Channel& c : bgmChannels_) c.ManualUpdate(deltaTime, BgmModifier(), silenceDb);
  // After a reservation the next index points at the older piece's channel. Once that is idle, the
  // waiting channel is unpaused and starts at the following update.
  if (bgmReserved_ && !bgmChannels_[static_cast<size_t>(nextBgmChannelIndex_)].Busy()) {
    bgmChannels_[static_cast<size_t>(1 - nextBgmChannelIndex_)].EndPause();
    bgmReserved_ = false;
  }
}

float SoundManager::SeModifier() const { return silenced_ ? kMostNegative : masterVolume + seVolume; }
float SoundManager::BgmModifier() const { return silenced_ ? kMostNegative : masterVolume + bgmVolume; }

void SoundManager::SetSilenced(bool on) {
  silenced_ = on;
  ApplyLevels();
}

void SoundManager::ApplyLevels() {
  for (Channel& c : seChannels_) c.ApplyLevel(SeModifier());
  for (Channel& c : bgmChannels_) c.ApplyLevel(BgmModifier());
}

void SoundManager::PlaySe(std::string_view name, float volume, bool loop, bool stopSame, float pitch, float delay) {
  if (!clipManager_ || seChannels_.empty()) return;
  // The sum is tested before a channel is taken, so an inaudible effect displaces nothing: -20
  // master, -20 effects and -40 for the sound give -80, which is dropped at the default silence.
  if (muted || silenced_ || masterVolume + seVolume + volume <= silenceDb) return;
  Channel* idle = nullptr;
  Channel* earliest = nullptr;
  Channel* same = nullptr;
  for (Channel& c : seChannels_) {
    if (c.Busy()) {
      if (stopSame && c.ClipName() == name) {
        c.StopImmediately();
        same = &c;
        break;
      }
      if (!earliest || c.EstimatedEndTime < earliest->EstimatedEndTime) earliest = &c;
    } else if (!idle) {
      idle = &c;
    }
  }
  // An idle channel met before the one playing the same clip still comes first (that one is idle now too).
  Channel* taken = idle ? idle : (same ? same : earliest);
  Clip* clip = clipManager_->Load(name);
  taken->RequestPlay(clip, volume, SeModifier(), loop, pitch, delay, 0, false, silenceDb);
}

// Even with a zero fade the sound ends at the next update, whereas StopAllSe stops the sources at
// once.
void SoundManager::StopSe(std::string_view name, float fadeDuration) {
  for (Channel& c : seChannels_)
    if (c.Clip && c.ClipName() == name) c.Stop(fadeDuration, silenceDb);
}

void SoundManager::StopAllLoopSe() {
  for (Channel& c : seChannels_)
    if (c.Busy() && c.Looping()) c.StopImmediately();
}

void SoundManager::StopAllSe() {
  for (Channel& c : seChannels_) c.StopImmediately();
}

void SoundManager::PlayBgm(const std::string& name, float volume, bool loop, float fadeOutDuration, float fadeInDuration,
                           float overlapDuration, bool ignoreSame) {
  if (!clipManager_) return;
  // Silence is deliberately not tested, unlike in PlaySe: music started while silenced runs
  // unheard and is heard when the silence is lifted.
  if (muted || masterVolume + bgmVolume + volume <= silenceDb) return;
  PlayBgmInternal(name, volume, loop, fadeOutDuration, fadeInDuration, overlapDuration, ignoreSame);
}

void SoundManager::ReserveBgm(const std::string& name, float volume, bool loop, float fadeInDuration, bool ignoreSame) {
  if (!clipManager_) return;
  if (muted || masterVolume + bgmVolume + volume <= silenceDb) return;
  PlayBgmInternal(name, volume, loop, 0, fadeInDuration, OverlapDurationUntilEnd, ignoreSame);
}

void SoundManager::StopBgm(float fadeDuration) {
  if (!clipManager_) return;
  // An empty name fades out the current piece and requests no new one.
  PlayBgmInternal("", 0, false, fadeDuration, 0, 0, false);
}

void SoundManager::StopAll(bool immediately) {
  StopBgm(immediately ? 0.0f : 0.5f);
  StopAllSe();
}

void SoundManager::UnloadUnused() {
  if (clipManager_) clipManager_->UnloadUnused();
}

void SoundManager::PlayBgmInternal(const std::string& name, float volume, bool loop, float fadeOutDuration,
                                   float fadeInDuration, float overlapDuration, bool ignoreSame) {
  if (ignoreSame && name == BgmName()) return;
  // The next index names the channel to be filled, so the other one holds the piece requested
  // last.
  Channel& current = bgmChannels_[static_cast<size_t>(1 - nextBgmChannelIndex_)];
  // Negative infinity marks a reservation: the current piece is not stopped and the new one is
  // requested paused, with no delay.
  if (std::isinf(overlapDuration) && overlapDuration < 0) {
    bgmReserved_ = true;
    overlapDuration = 0;
    fadeOutDuration = 0;
  } else {
    bgmReserved_ = false;
    if (current.Busy()) {
      current.Stop(fadeOutDuration, silenceDb);
    } else {
      fadeOutDuration = 0;
      // With nothing to fade out, a positive overlap is meaningless and would only shorten the
      // delay; a negative one is kept as a gap, so -1 still waits one second.
      if (overlapDuration > 0) overlapDuration = 0;
    }
  }
  if (!name.empty()) {
    Clip* clip = clipManager_->Load(name);
    // A fade-out of 0.5 s with an overlap of 0.2 s gives a delay of 0.3 s, so the new piece enters
    // while the old one is still fading.
    bgmChannels_[static_cast<size_t>(nextBgmChannelIndex_)].RequestPlay(
        clip, volume, BgmModifier(), loop, 1, fadeOutDuration - overlapDuration, fadeInDuration,
        bgmReserved_, silenceDb);
  }
  nextBgmChannelIndex_ = 1 - nextBgmChannelIndex_;
}

bool SoundManager::BgmPlaying() const {
  // Looks at both channels, so it stays true while an older piece fades out, but a piece still
  // loading or delayed does not count.
  return std::any_of(bgmChannels_.begin(), bgmChannels_.end(), [](const Channel& c) { return c.Playing; });
}

bool SoundManager::BgmLooping() const {
  if (bgmChannels_.empty()) return false;
  const Channel& c = bgmChannels_[static_cast<size_t>(1 - nextBgmChannelIndex_)];
  return c.Playing && c.Looping();
}

std::string SoundManager::BgmName() const {
  if (bgmChannels_.empty()) return {};
  return bgmChannels_[static_cast<size_t>(1 - nextBgmChannelIndex_)].ClipName();
}

void SoundManager::Preload(std::string_view name) {
  // The Contains test keeps a cached clip at its rank. No reference is added, so a preloaded clip
  // can be trimmed before it is played.
  if (clipManager_ && !clipManager_->Contains(name)) clipManager_->Load(name);
}

bool SoundManager::IsClipLoading(std::string_view name) const {
  return clipManager_ && clipManager_->IsLoading(name);
}

bool SoundManager::IsAnyClipLoading(const std::vector<std::string>& names) const {
  return std::any_of(names.begin(), names.end(), [this](const std::string& n) { return IsClipLoading(n); });
}

// A volume of 0.5 gives about -6 dB; zero and below take the lowest level, as they have no
// logarithm.
float SoundManager::ToDecibel(float value) { return value > 0 ? 20 * std::log10(value) : kMostNegative; }

float SoundManager::FromDecibel(float decibel) { return std::pow(10.0f, decibel / 20); }

void SoundManager::Dispose() {
  // Channels go before the clip manager, since stopping them lowers counts inside clips that the
  // cache owns.
  for (Channel& c : seChannels_) c.Dispose();
  for (Channel& c : bgmChannels_) c.Dispose();
  seChannels_.clear();
  bgmChannels_.clear();
  clipManager_.reset();
  if (gameObject())
    if (auto* holder = engine().Get<SoundManagerInstance>())
      if (holder->manager.get() == this) holder->manager.reset();
}

void SoundManager::OnDestroy() { Dispose(); }

}  // namespace Tessel
