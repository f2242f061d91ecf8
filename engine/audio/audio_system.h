#pragma once
// The audio service: engine.Get<AudioSystem>(). Owns the mixer and its backend, and loads clips
// asynchronously by resource path.
//
// Backends: an SDL2 audio device (float stereo), or the null backend, which mixes into a scratch
// buffer as time passes so that play positions, loops and ends behave exactly as with a device.
// The null backend is used when asked for, when no window has been opened (headless), or when no
// device can be opened (logged as one warning; libasound's own reports go to the log at debug level).
// Set TIDEFIRE_AUDIO=null or =sdl to force one.
//
// Clip loading: LoadAsync("Sounds/gun_fire") finds "<root>/Sounds/gun_fire.wav" in the search roots,
// decodes it on a worker thread and hands the result to the main thread at the start of a later
// frame; the request is then done with either a clip or an error to poll.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/waits.h"

namespace engine {

class Engine;

enum class AudioBackend { Auto, Null, Sdl };

// An asynchronous clip load. Done (isDone) only on the main thread.
class AudioClipRequest final : public AsyncOperation {
 public:
  explicit AudioClipRequest(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  // The loaded clip, or null when nothing was loaded.
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // When the path named something that is not a sound: that asset's type name ("Texture2D", ...).
  const std::string& otherAssetType() const { return otherType_; }
  // Why nothing was loaded ("not found", a decoding error); empty on success.
  const std::string& error() const { return error_; }

 private:
  friend class AudioSystem;
  std::string path_;
  std::shared_ptr<AudioClip> clip_;
  std::string otherType_;
  std::string error_;
};

class AudioSystem {
 public:
  explicit AudioSystem(AudioBackend backend = AudioBackend::Null);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Creates the service with `backend`, provides it and hooks it into the frame (replacing none:
  // an existing service is returned as it is).
  static AudioSystem& Install(Engine& engine, AudioBackend backend = AudioBackend::Auto);
  // The engine's service, installed with AudioBackend::Auto on first use.
  static AudioSystem& Of(Engine& engine);

  bool isNull() const { return device_ == 0; }
  Mixer& mixer() { return mixer_; }

  // Folders searched for resources, in order. Defaults: $TIDEFIRE_ASSETS (':'-separated), an
  // installed program's <prefix>/share/tidefire/assets, the build's generated assets, the source
  // assets, and "assets" beside and above the executable.
  const std::vector<std::filesystem::path>& searchRoots() const { return roots_; }
  void SetSearchRoots(std::vector<std::filesystem::path> roots) { roots_ = std::move(roots); }
  void AddSearchRoot(std::filesystem::path root) { roots_.insert(roots_.begin(), std::move(root)); }

  std::shared_ptr<AudioClipRequest> LoadAsync(const std::string& resourcePath);
  // Loads at once on this thread (tools, tests).
  std::shared_ptr<AudioClip> LoadNow(const std::string& resourcePath, std::string* error = nullptr);
  int pendingLoads() const;

  // Start of every frame: hands finished loads to their requests; the null backend advances the
  // mixer by `unscaledDeltaTime` (the frame's interval, which runs on under a pause, so the music
  // behind a pause menu moves on as it does on a device).
  void Update(float unscaledDeltaTime);

 private:
  struct Result {
    std::shared_ptr<AudioClipRequest> request;
    std::shared_ptr<AudioClip> clip;
    std::string otherType;
    std::string error;
  };
  Result Load(const std::string& path) const;
  void Worker();
  bool OpenDevice();
  static void DeviceCallback(void* self, unsigned char* stream, int len);

  Mixer mixer_;
  std::uint32_t device_ = 0;
  std::vector<std::filesystem::path> roots_;
  std::vector<float> scratch_;
  double pendingFrames_ = 0;

  mutable std::mutex jobsMutex_;
  std::condition_variable jobsReady_;
  std::deque<std::shared_ptr<AudioClipRequest>> jobs_;
  std::vector<Result> done_;
  std::vector<Result> delivering_;
  int inFlight_ = 0;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace engine
