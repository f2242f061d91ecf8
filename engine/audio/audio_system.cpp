/*
 * Runs the mixer's output and loads sounds in the background. LoadAsync queues a request, the
 * worker thread reads the file, and Update hands the result to the request on the thread that
 * calls it. jobsMutex_ guards the job queue, the finished results and the stop flag shared with
 * the worker. Sound goes out through an SDL callback; without a device, Update mixes into a
 * scratch buffer instead so that mixing still keeps pace with time.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int kOutputRate = 48000;

// libasound reports every probe that fails (no card, no configuration for a device) on standard
// error; on a machine without sound that is a screenful while SDL looks for a device. Its reports
// go to the log at debug level instead, and the audio system says once what came of the search.
__attribute__((format(printf, 5, 6))) void AlsaReport(const char* file, int line, const char* function, int err,
                                                      const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::Debug("[Audio] ALSA {}:{} {}: {}{}{}", file ? file : "?", line, function ? function : "?", text,
             err ? ": " : "", err ? snd_strerror(err) : "");
}

// The order is the search priority, as Load takes the first root that holds the file: environment,
// installed content, build and source folders, folders near the program, then the working
// directory.
std::vector<std::filesystem::path> DefaultRoots() {
  std::vector<std::filesystem::path> roots;
  if (const char* env = std::getenv("TIDEFIRE_ASSETS")) {
    std::string s = env;
    size_t start = 0;
    while (start <= s.size()) {
      size_t end = s.find(':', start);
      if (end == std::string::npos) end = s.size();
      // Empty parts are skipped: "a::b" gives the roots a and b.
      if (end > start) roots.emplace_back(s.substr(start, end - start));
      start = end + 1;
    }
  }
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // An installed program's content lies beside it (<prefix>/share/tidefire/assets for
  // <prefix>/bin/tidefire) and comes before the build's folders.
  const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "tidefire" / "assets";
  if (!ec && std::filesystem::is_directory(installed, ec)) roots.push_back(installed);
#ifdef TIDEFIRE_BUILD_ASSETS
  roots.emplace_back(TIDEFIRE_BUILD_ASSETS);
#endif
#ifdef TIDEFIRE_SOURCE_ASSETS
  roots.emplace_back(TIDEFIRE_SOURCE_ASSETS);
#endif
  if (!exe.empty()) {
    roots.push_back(exe.parent_path() / "assets");
    roots.push_back(exe.parent_path().parent_path() / "assets");
  }
  roots.emplace_back("assets");
  return roots;
}

std::string TypeNameForExtension(const std::string& ext) {
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return "Texture2D";
  if (ext == ".json" || ext == ".txt" || ext == ".csv") return "TextAsset";
  return "Object";
}

// A recognised environment value overrides even an explicit choice by the caller; other values are
// ignored.
AudioBackend BackendFromEnvironment(AudioBackend asked) {
  if (const char* env = std::getenv("TIDEFIRE_AUDIO")) {
    if (std::strcmp(env, "null") == 0) return AudioBackend::Null;
    if (std::strcmp(env, "sdl") == 0) return AudioBackend::Sdl;
  }
  if (asked != AudioBackend::Auto) return asked;
  // Headless runs open no window; they get no sound either.
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 ? AudioBackend::Sdl : AudioBackend::Null;
}
}  // namespace

AudioSystem::AudioSystem(AudioBackend backend) : mixer_(kOutputRate), roots_(DefaultRoots()) {
  if (BackendFromEnvironment(backend) == AudioBackend::Sdl) OpenDevice();
  scratch_.resize(2048 * 2);
}

AudioSystem::~AudioSystem() {
  {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    // Set under the lock so that the worker cannot miss the wake-up between testing the flag and
    // going to sleep.
    stopping_ = true;
  }
  jobsReady_.notify_all();
  // The worker uses this object's members, so it must end before they are destroyed. A load in
  // progress is finished first; jobs still queued are dropped.
  if (worker_.joinable()) worker_.join();
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

AudioSystem& AudioSystem::Install(Engine& engine, AudioBackend backend) {
  if (auto* existing = engine.Get<AudioSystem>()) return *existing;
  auto system = std::make_shared<AudioSystem>(backend);
  AudioSystem* raw = system.get();
  engine.Provide<AudioSystem>(system);
  Engine* e = &engine;
  engine.AddHook(FramePhase::Events, [raw, e] {
    // The hook stays registered with the engine, so it compares pointers before touching raw and
    // does nothing once another system, or none, is installed.
    if (e->Get<AudioSystem>() != raw) return;
    // The game's pause holds every sound but those that ignore it.
    raw->mixer().SetAllPaused(e->paused());
    raw->Update(e->time().frameInterval());
  });
  return *raw;
}

AudioSystem& AudioSystem::Of(Engine& engine) { return Install(engine, AudioBackend::Auto); }

bool AudioSystem::OpenDevice() {
  // Installed before SDL starts its audio part, so that reports from the device search are caught
  // too.
  snd_lib_error_set_handler(&AlsaReport);
  auto silent = [](const char* why) {
    Log::Warning("[Audio] no sound device ({}); the game plays silently", why && *why ? why : "none found");
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &AudioSystem::DeviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The final 0 allows no deviation from the wanted format; SDL converts if the hardware differs,
  // so the callback can count on stereo floats at kOutputRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    // Copied before the subsystem is shut down, as later SDL calls may overwrite the message.
    const std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return silent(why.c_str());
  }
  // SDL opens devices paused; the callback starts running only after this.
  SDL_PauseAudioDevice(device_, 0);
  Log::Info("[Audio] device open through {}: {} Hz stereo", SDL_GetCurrentAudioDriver(), have.freq);
  return true;
}

void AudioSystem::DeviceCallback(void* self, unsigned char* stream, int len) {
  auto* system = static_cast<AudioSystem*>(self);
  // The length is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
  system->mixer_.Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

void AudioSystem::Update(float unscaledDeltaTime) {
  {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    // Swapping keeps the lock short, and the requests are then completed without holding it.
    delivering_.swap(done_);
  }
  for (Result& r : delivering_) {
    r.request->clip_ = std::move(r.clip);
    r.request->otherType_ = std::move(r.otherType);
    r.request->error_ = std::move(r.error);
    r.request->MarkDone();
    --inFlight_;
  }
  delivering_.clear();

  if (device_ || unscaledDeltaTime <= 0) return;
  pendingFrames_ += static_cast<double>(unscaledDeltaTime) * mixer_.outputRate();
  auto frames = static_cast<long>(pendingFrames_);
  // Carries the fraction of a frame over: 0.0167 s at 48000 Hz is about 801.6 frames, so 801 are
  // mixed now and 0.6 waits for the next update.
  pendingFrames_ -= static_cast<double>(frames);
  const long chunk = static_cast<long>(scratch_.size() / 2);
  while (frames > 0) {
    // The scratch buffer holds 2048 stereo frames, so 5000 frames are mixed as 2048, 2048 and 904.
    long n = std::min(frames, chunk);
    mixer_.Mix(scratch_.data(), static_cast<int>(n));
    frames -= n;
  }
}

std::shared_ptr<AudioClipRequest> AudioSystem::LoadAsync(const std::string& resourcePath) {
  auto request = std::make_shared<AudioClipRequest>(resourcePath);
  {
    std::lock_guard<std::mutex> lock(jobsMutex_);
    jobs_.push_back(request);
    // The thread is started by the first asynchronous load, so a program that never makes one has
    // no worker.
    if (!worker_.joinable()) worker_ = std::thread([this] { Worker(); });
  }
  ++inFlight_;
  jobsReady_.notify_one();
  return request;
}

// Counts a load until Update has delivered it, not merely until the worker has read the file.
int AudioSystem::pendingLoads() const { return inFlight_; }

// Loads on the calling thread, past the queue. A failure returns a null clip; on success the error
// text is set to empty.
std::shared_ptr<AudioClip> AudioSystem::LoadNow(const std::string& resourcePath, std::string* error) {
  Result r = Load(resourcePath);
  if (error) *error = r.error;
  return r.clip;
}

void AudioSystem::Worker() {
  for (;;) {
    std::shared_ptr<AudioClipRequest> job;
    {
      std::unique_lock<std::mutex> lock(jobsMutex_);
      jobsReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping takes precedence over waiting jobs, which keeps shutdown from reading the whole
      // queue.
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs without the lock, so slow file reading holds up neither LoadAsync nor Update.
    Result r = Load(job->path());
    r.request = std::move(job);
    std::lock_guard<std::mutex> lock(jobsMutex_);
    done_.push_back(std::move(r));
  }
}

AudioSystem::Result AudioSystem::Load(const std::string& path) const {
  Result r;
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool hasWavExtension = fs::path(path).extension() == ".wav";
  for (const fs::path& root : roots_) {
    fs::path wav = root / (hasWavExtension ? path : path + ".wav");
    if (fs::is_regular_file(wav, ec)) {
      auto clip = std::make_shared<AudioClip>();
      clip->set_name(fs::path(path).stem().string());
      std::string err;
      if (ReadWav(wav, *clip, err)) {
        clip->set_name(fs::path(path).stem().string());
        r.clip = std::move(clip);
      } else {
        r.error = wav.string() + ": " + err;
      }
      // The first root that has the file decides, even if reading it failed; a broken file is
      // reported rather than hidden by a copy in a later root.
      return r;
    }
  }
  // Something else under that name?
  for (const fs::path& root : roots_) {
    fs::path base = root / path;
    fs::path dir = base.parent_path();
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      // Matches the name without its extension, so asking for "ui/icon" when only ui/icon.png
      // exists reports a Texture2D instead of a plain miss.
      if (entry.is_regular_file(ec) && entry.path().stem() == base.filename()) {
        r.otherType = TypeNameForExtension(entry.path().extension().string());
        r.error = "not a sound: " + entry.path().string();
        return r;
      }
    }
  }
  r.error = "not found: " + path;
  return r;
}

}  // namespace engine
