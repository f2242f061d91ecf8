/*
 * Follows sound from file to output: WAV data is written and decoded, the mixer turns clips into
 * stereo buffers, and audio sources are moved on by engine frames. The mixer tests call Mix
 * themselves and compare samples with values worked out by hand. The source tests install the null
 * backend, where playback advances with the time given to Frame, so positions can be predicted
 * without a sound device. Loading runs on a worker thread and needs frames to hand its results
 * over. The last tests measure the game's own sound files and are built only when
 * TIDEFIRE_SOUNDS_DIR is defined.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mixer.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;

// With a flat signal the output is simply value times volume at any position or pitch, so the
// expected samples need no interpolation. Length is in frames; the data holds frames * channels
// samples.
std::shared_ptr<AudioClip> Constant(float value, long frames, int rate, int channels = 1) {
  return std::make_shared<AudioClip>("c", channels, rate,
                                     std::vector<float>(static_cast<size_t>(frames * channels), value));
}

// The process id keeps test runs at the same time apart, and leftovers under the same name are
// removed first. The caller deletes the directory at its end.
fs::path TempDir(const std::string& tag) {
  fs::path p = fs::temp_directory_path() / ("tidefire_audio_" + tag + "_" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

TEST(WavTest, SixteenBitRoundTripKeepsSamplesRateAndChannels) {
  fs::path dir = TempDir("wav");
  std::vector<float> s;
  for (int i = 0; i < 200; ++i) {
    s.push_back(std::sin(static_cast<float>(i) * 0.1f) * 0.8f);
    s.push_back(-0.5f);
  }
  s.push_back(2.0f);  // clamped on write
  s.push_back(-2.0f);
  std::string error;
  ASSERT_TRUE(engine::WriteWav(dir / "a.wav", s, 2, 22050, error)) << error;
  AudioClip clip;
  ASSERT_TRUE(engine::ReadWav(dir / "a.wav", clip, error)) << error;
  EXPECT_EQ(clip.channels(), 2);
  EXPECT_EQ(clip.frequency(), 22050);
  // 200 stereo pairs plus the clamped pair make 201, as samples() counts frames and not single
  // values.
  ASSERT_EQ(clip.samples(), 201);
  // The tolerance is about two steps of a 16-bit sample (1/32768 each), room for rounding on both
  // ways. The clamped pair is left to the two checks below.
  for (size_t i = 0; i < 400; ++i) EXPECT_NEAR(clip.data()[i], s[i], 1.0f / 16000) << i;
  EXPECT_NEAR(clip.data()[400], 1.0f, 1e-3f);
  EXPECT_NEAR(clip.data()[401], -1.0f, 1e-3f);
  fs::remove_all(dir);
}

TEST(WavTest, FloatFormatDecodesAndGarbageIsRejected) {
  // A hand-made 32-bit float mono file with two samples.
  std::vector<unsigned char> b = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                  3, 0, 1, 0, 0x40, 0x1f, 0, 0, 0, 0x7d, 0, 0, 4, 0, 32, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0};
  float v[2] = {0.25f, -0.75f};
  const size_t header = b.size();
  b.resize(header + sizeof v);
  std::memcpy(b.data() + header, v, sizeof v);
  AudioClip clip;
  std::string error;
  ASSERT_TRUE(engine::DecodeWav(b, clip, error)) << error;
  EXPECT_EQ(clip.frequency(), 8000);
  ASSERT_EQ(clip.samples(), 2);
  EXPECT_FLOAT_EQ(clip.data()[1], -0.75f);

  // Junk must be refused with a reason in the error text, not decoded into an empty clip.
  std::vector<unsigned char> junk(64, 'x');
  EXPECT_FALSE(engine::DecodeWav(junk, clip, error));
  EXPECT_FALSE(error.empty());
}

TEST(MixerTest, VolumePitchLoopAndEnd) {
  // At 1000 output frames a second, with clips of the same rate, one frame is one millisecond and
  // one source frame at pitch 1.
  engine::Mixer mixer(1000);
  std::vector<float> out(2 * 200);
  int v = mixer.AcquireVoice();
  ASSERT_GE(v, 0);
  mixer.SetClip(v, Constant(0.5f, 100, 1000));
  // Set before Play, so the volume holds from the first sample without a ramp: 0.5 * 0.5 = 0.25.
  mixer.SetVolume(v, 0.5f);
  mixer.Play(v);
  mixer.Mix(out.data(), 30);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  EXPECT_FLOAT_EQ(out[1], 0.25f);  // mono reaches both sides
  EXPECT_NEAR(mixer.Time(v), 0.030, 1e-9);

  mixer.SetPitch(v, 2);  // twice as fast: 70 frames left take 35 output frames
  mixer.Mix(out.data(), 40);
  EXPECT_FALSE(mixer.IsPlaying(v));
  EXPECT_EQ(mixer.Time(v), 0);
  // Output frame k reads source frame 30 + 2k: k = 34 reads 98 and still sounds, k = 35 would
  // reach 100, the end, and from there on the buffer is silent. A voice that has ended reports
  // time 0.
  EXPECT_FLOAT_EQ(out[2 * 34], 0.25f);
  EXPECT_FLOAT_EQ(out[2 * 36], 0.0f);

  mixer.SetPitch(v, 1);
  mixer.SetLoop(v, true);
  mixer.Play(v);
  // 150 frames over a clip of 100 leave the voice at frame 50 of its second pass.
  mixer.Mix(out.data(), 150);
  EXPECT_TRUE(mixer.IsPlaying(v));
  EXPECT_NEAR(mixer.Time(v), 0.050, 1e-9);

  // A volume change while playing is ramped over the next buffer.
  mixer.SetVolume(v, 1);
  mixer.Mix(out.data(), 10);
  // The ramp from 0.5 to 1 has a tenth of its way done on the first of ten frames, 0.55, and is
  // complete on the last, at index 18. Both are multiplied by the clip's 0.5.
  EXPECT_FLOAT_EQ(out[0], 0.5f * 0.55f);
  EXPECT_FLOAT_EQ(out[18], 0.5f);

  // Two voices add up and the sum is clamped.
  int w = mixer.AcquireVoice();
  mixer.SetClip(w, Constant(0.9f, 100, 1000));
  mixer.Play(w);
  mixer.Mix(out.data(), 10);
  // 0.5 + 0.9 = 1.4, cut to 1.
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_EQ(mixer.activeVoices(), 2);
  mixer.ReleaseVoice(v);
  mixer.ReleaseVoice(w);
  EXPECT_EQ(mixer.activeVoices(), 0);
}

// Between two samples the mixer reads the straight line from one to the next, each channel from
// its own samples, and a looping clip's last sample leads back to its first.
TEST(MixerTest, InterpolatesEachChannelAcrossTheLoop) {
  constexpr long kClipFrames = 16;
  // Seven does not divide 16, so the loop point falls at different places inside the buffers, and
  // the position must carry over from one buffer to the next.
  constexpr int kBuffer = 7;
  std::vector<float> ramp;
  for (long i = 0; i < kClipFrames; ++i) {
    // The sides rise and fall at different rates, so a sample taken from the wrong channel cannot
    // pass for the right one.
    ramp.push_back(0.01f * static_cast<float>(i));
    ramp.push_back(-0.02f * static_cast<float>(i));
  }
  // Worked out apart from the mixer. At position 15.25 on the left it goes from sample 15 (0.15) a
  // quarter of the way to sample 0 (0), which gives 0.1125.
  auto expected = [&](double pos, int side) {
    const long i0 = static_cast<long>(pos), i1 = (i0 + 1) % kClipFrames;
    const double a = ramp[static_cast<size_t>(2 * i0 + side)], b = ramp[static_cast<size_t>(2 * i1 + side)];
    return a + (b - a) * (pos - static_cast<double>(i0));
  };
  // Pitch 1 lands on the samples, the others also between them. All four are exact in binary, so
  // adding them up frame after frame brings no drift into the expected position.
  for (float pitch : {1.0f, 0.75f, 1.5f, 2.5f}) {
    SCOPED_TRACE(pitch);
    engine::Mixer mixer(1000);
    int v = mixer.AcquireVoice();
    ASSERT_GE(v, 0);
    mixer.SetClip(v, std::make_shared<AudioClip>("ramp", 2, 1000, ramp));
    mixer.SetPitch(v, pitch);
    mixer.SetLoop(v, true);
    mixer.Play(v);
    std::vector<float> out(2 * kBuffer);
    double pos = 0;
    for (int buffer = 0; buffer < 9; ++buffer) {
      mixer.Mix(out.data(), kBuffer);
      for (int f = 0; f < kBuffer; ++f, pos += pitch) {
        if (pos >= kClipFrames) pos = std::fmod(pos, static_cast<double>(kClipFrames));
        EXPECT_NEAR(out[static_cast<size_t>(2 * f)], expected(pos, 0), 1e-5) << "frame " << buffer * kBuffer + f;
        EXPECT_NEAR(out[static_cast<size_t>(2 * f + 1)], expected(pos, 1), 1e-5) << "frame " << buffer * kBuffer + f;
      }
    }
  }
}

// The engine member comes before the audio reference because members are initialised in that
// order, and Install needs a finished engine.
class NullAudioTest : public ::testing::Test {
 protected:
  NullAudioTest() : engine_(Options()), audio_(engine::AudioSystem::Install(engine_, engine::AudioBackend::Null)) {}
  static engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.seeded = true;
    return o;
  }
  void Frames(int n, float dt = 0.125f) {
    for (int i = 0; i < n; ++i) engine_.Frame(dt);
  }
  // Frames until the request is done (the worker thread decodes meanwhile).
  void WaitFor(const engine::AudioClipRequest& r) {
    for (int i = 0; i < 5000 && !r.isDone(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine_.Frame(0.001f);
    }
  }
  engine::Engine engine_;
  engine::AudioSystem& audio_;
};

TEST_F(NullAudioTest, PlayPositionsAdvanceWithTimeAndLoopsWrap) {
  EXPECT_TRUE(audio_.isNull());
  auto* source = engine_.scene().CreateGameObject("S")->AddComponent<engine::AudioSource>();
  source->set_clip(Constant(0.1f, 6000, 12000));  // 0.5 s; a quarter of a source frame per output frame
  source->Play();
  Frames(1);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.125f, 1e-4f);
  Frames(3);
  EXPECT_FALSE(source->isPlaying());  // ended at 0.5 s

  source->set_loop(true);
  source->Play();
  // Five frames are 0.625 s; after one pass of 0.5 s, 0.125 s remains.
  Frames(5);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.125f, 1e-3f);
  source->Pause();
  Frames(2);
  // A source paused by itself reports that it is not playing, unlike one held by the engine's
  // pause in the next test.
  EXPECT_FALSE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.125f, 1e-3f);
  source->UnPause();
  source->set_pitch(2);
  Frames(1);
  // At double pitch a frame of 0.125 s moves the clip on by 0.25 s, from 0.125 to 0.375.
  EXPECT_NEAR(source->time(), 0.375f, 1e-3f);
  source->Stop();
  EXPECT_EQ(source->time(), 0);
}

// The game's pause holds every sound where it is but those that ignore it (the music behind a
// pause menu), which move on by the frame's interval; lifting it lets the held ones go on.
TEST_F(NullAudioTest, ThePauseHoldsEverySoundButTheOnesThatIgnoreIt) {
  auto* effect = engine_.scene().CreateGameObject("Effect")->AddComponent<engine::AudioSource>();
  auto* music = engine_.scene().CreateGameObject("Music")->AddComponent<engine::AudioSource>();
  music->set_ignoreListenerPause(true);
  for (auto* s : {effect, music}) {
    // Long enough that neither sound ends during the test, so a still position can only come from
    // the pause.
    s->set_clip(Constant(0.1f, 48000, 12000));  // 4 s
    s->Play();
  }
  Frames(1);
  engine_.SetPaused(true);
  Frames(4);
  EXPECT_TRUE(audio_.mixer().allPaused());
  EXPECT_NEAR(effect->time(), 0.125f, 1e-3f);  // held
  EXPECT_TRUE(effect->isPlaying());           // held, not stopped
  // One frame before the pause and four during it: 5 * 0.125 = 0.625.
  EXPECT_NEAR(music->time(), 0.625f, 1e-3f);
  std::vector<float> out(2 * 64);
  audio_.mixer().Mix(out.data(), 64);
  // Both clips hold 0.1, so the sum would be 0.2 if the held effect were still mixed in.
  EXPECT_FLOAT_EQ(out[10], 0.1f);  // the music alone is heard
  engine_.SetPaused(false);
  Frames(1);
  EXPECT_FALSE(audio_.mixer().allPaused());
  // Goes on from 0.125 by the one frame after the pause; the four paused frames are not made up
  // for.
  EXPECT_NEAR(effect->time(), 0.25f, 1e-3f);
}

TEST_F(NullAudioTest, ClipsLoadAsynchronouslyByResourcePath) {
  fs::path root = TempDir("load");
  std::string error;
  // Must come before the picture is written: WriteWav is what brings the Sounds folder into being,
  // as TempDir makes just the root.
  ASSERT_TRUE(engine::WriteWav(root / "Sounds" / "beep.wav", std::vector<float>(441, 0.5f), 1, 44100, error));
  std::ofstream(root / "Sounds" / "picture.png") << "not a sound";
  audio_.AddSearchRoot(root);

  // Paths are relative to a search root and carry no extension. The three requests cover the three
  // outcomes: a clip, nothing found, and a file of another kind.
  auto ok = audio_.LoadAsync("Sounds/beep");
  auto missing = audio_.LoadAsync("Sounds/nothing");
  auto picture = audio_.LoadAsync("Sounds/picture");
  EXPECT_FALSE(ok->isDone());  // handed over at the start of a later frame
  WaitFor(*ok);
  WaitFor(*missing);
  WaitFor(*picture);
  ASSERT_TRUE(ok->clip());
  EXPECT_EQ(ok->clip()->name(), "beep");
  // 441 frames at 44100 a second are 0.01 s.
  EXPECT_NEAR(ok->clip()->length(), 0.01f, 1e-6f);
  EXPECT_FALSE(missing->clip());
  EXPECT_TRUE(missing->otherAssetType().empty());
  EXPECT_FALSE(missing->error().empty());
  EXPECT_FALSE(picture->clip());
  // A file that exists but is no sound is told apart from a missing one by naming its asset type;
  // for the missing one that name stays empty.
  EXPECT_EQ(picture->otherAssetType(), "Texture2D");
  EXPECT_EQ(audio_.pendingLoads(), 0);
  fs::remove_all(root);
}

#ifdef TIDEFIRE_SOUNDS_DIR
TEST(SynthesizedSoundsTest, EveryEffectLoadsBackShortAndWellLevelled) {
  for (const char* name : {"gun_fire", "gun_machingun_shot", "gun_shotgun_shot", "tnt", "water_character",
                           "water_splash", "hit_flesh", "hit_block", "shark_bite", "reward"}) {
    SCOPED_TRACE(name);
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(engine::ReadWav(fs::path(TIDEFIRE_SOUNDS_DIR) / (std::string(name) + ".wav"), clip, error)) << error;
    EXPECT_GT(clip.length(), 0.1f);
    EXPECT_LT(clip.length(), 1.5f);
    float peak = 0;
    for (float v : clip.data()) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 0.95f);  // headroom, no clipping
    EXPECT_LT(std::abs(clip.data().back()), 0.01f);  // fades out: no click at the end
  }
}

// Music has a lower ceiling than the effects, 0.6 against 0.95, and must keep going throughout,
// which the peak alone cannot show; hence the root mean square over all samples.
TEST(SynthesizedSoundsTest, MusicLoopsAreLongLevelledAndSeamless) {
  for (auto [name, seconds] : {std::pair{"music_theme", 16.0f}, {"music_calm", 12.0f}}) {
    SCOPED_TRACE(name);
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(engine::ReadWav(fs::path(TIDEFIRE_SOUNDS_DIR) / (std::string(name) + ".wav"), clip, error)) << error;
    EXPECT_NEAR(clip.length(), seconds, 0.01f);
    const std::vector<float>& d = clip.data();
    float peak = 0;
    double energy = 0;
    // Serves as the piece's own measure of smoothness: the jump from the last sample back to the
    // first is held against it, so no fixed limit has to suit both loops.
    float step = 0;  // the largest jump between neighbouring samples
    for (size_t i = 0; i < d.size(); ++i) {
      peak = std::max(peak, std::abs(d[i]));
      energy += static_cast<double>(d[i]) * d[i];
      if (i > 0) step = std::max(step, std::abs(d[i] - d[i - 1]));
    }
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 0.6f);  // under the effects
    EXPECT_GT(std::sqrt(energy / static_cast<double>(d.size())), 0.03);  // music all through, not a blip
    // Played in a loop, the end runs into the start no more abruptly than the piece moves anywhere.
    EXPECT_LE(std::abs(d.front() - d.back()), step);
  }
}
#endif

}  // namespace
