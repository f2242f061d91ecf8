/*
 * Checks the sound manager on a null audio backend: which channel a sound takes, when it starts,
 * fades and ends, what the clip cache keeps, and the decibel arithmetic. The fixture writes
 * constant-level wav files, builds an engine and attaches the component; a test then calls
 * Initialize, usually preloads clips, makes requests and steps frames by hand. Clip lengths are
 * multiples of the 0.125 s step, which is exact in binary, so results can be pinned to frame
 * numbers. Decoding runs on a worker thread, so an effect that must start at once needs its clip
 * preloaded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>
#include <unistd.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/support/sound_manager.h"

#include "tests/common/allocation_counter.h"

namespace {

namespace fs = std::filesystem;
using Tessel::SoundManager;

constexpr float kDt = 0.125f;

// A sound manager on the null audio backend, with clips of known lengths in a temporary folder.
class SoundManagerTest : public ::testing::Test {
 protected:
  // Order matters: root_ must be set before Write uses it, and the audio system is installed with
  // its search root before the component is added. Clearing the folder first removes leftovers of
  // an earlier process with the same id.
  SoundManagerTest() : engine_(Options()) {
    root_ = fs::temp_directory_path() / ("tidefire_sound_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    engine::AudioSystem& audio = engine::AudioSystem::Install(engine_, engine::AudioBackend::Null);
    audio.SetSearchRoots({root_});
    for (auto [name, seconds] : {std::pair{"a", 2.0f}, {"b", 1.0f}, {"c", 3.0f}, {"d", 4.0f}, {"e", 0.5f},
                                 {"short", 0.25f}, {"m1", 1.0f}, {"m2", 1.0f}})
      Write(name, seconds);
    sound_ = engine_.scene().CreateGameObject("SoundManager")->AddComponent<SoundManager>();
    sound_->assetRootPath = "Sounds";
  }
  ~SoundManagerTest() override { fs::remove_all(root_); }
  static engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.seeded = true;
    return o;
  }
  void Write(const std::string& name, float seconds) {
    std::string error;
    std::vector<float> s(static_cast<size_t>(seconds * 8000), 0.25f);
    ASSERT_TRUE(engine::WriteWav(root_ / "Sounds" / (name + ".wav"), s, 1, 8000, error)) << error;
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine_.Frame(dt);
  }
  // Loads clips into the cache and waits for them (the decoding runs on a worker thread).
  void Preload(std::initializer_list<const char*> names) {
    for (const char* n : names) sound_->clipManager()->Load(n);
    // Between polls come a 1 ms sleep and a zero-length frame, so waiting adds no game time. After
    // 5000 polls the test is marked failed, but FAIL returns only from this helper and the test
    // body goes on.
    for (int i = 0; i < 5000; ++i) {
      bool loading = false;
      for (const char* n : names) loading |= sound_->IsClipLoading(n);
      if (!loading) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      engine_.Frame(0);
    }
    FAIL() << "clips did not load";
  }
  std::string Se(int i) const { return sound_->seChannels()[static_cast<size_t>(i)].ClipName(); }

  engine::Engine engine_;
  fs::path root_;
  SoundManager* sound_;
};

TEST_F(SoundManagerTest, InitializeCreatesNamedChannelsAndRegistersTheInstance) {
  EXPECT_EQ(SoundManager::Instance(engine_), nullptr);
  sound_->Initialize();
  EXPECT_EQ(SoundManager::Instance(engine_), sound_);
  auto* t = sound_->transform();
  // Two music channels come first and four effect channels after them, so effect channel i is
  // child i + 2: SeChannel3 is child 5.
  ASSERT_EQ(t->childCount(), 6);
  EXPECT_EQ(t->GetChild(0)->gameObject()->name(), "BgmChannel0");
  EXPECT_EQ(t->GetChild(1)->gameObject()->name(), "BgmChannel1");
  EXPECT_EQ(t->GetChild(5)->gameObject()->name(), "SeChannel3");
  engine_.scene().Destroy(sound_->gameObject());
  Frames(1);
  EXPECT_EQ(SoundManager::Instance(engine_), nullptr);
}

TEST_F(SoundManagerTest, BusyChannelsGiveWayToTheEarliestEndAndSameNamesRestartInPlace) {
  sound_->Initialize();
  Preload({"a", "b", "c", "d", "e"});
  for (const char* n : {"a", "b", "c", "d"}) sound_->PlaySe(n);
  Frames(1);
  sound_->PlaySe("e");  // all four busy: b (1 s) ends first
  EXPECT_EQ(Se(0), "a");
  EXPECT_EQ(Se(1), "e");
  EXPECT_EQ(Se(2), "c");
  EXPECT_EQ(Se(3), "d");

  sound_->StopAllSe();
  sound_->PlaySe("a");
  sound_->PlaySe("b");
  Frames(1);
  sound_->PlaySe("b");  // restarts on its own channel, not on the idle ones
  EXPECT_EQ(Se(1), "b");
  EXPECT_FALSE(sound_->seChannels()[2].Busy());
  sound_->PlaySe("b", 0, false, false);  // without stopSame it takes an idle channel
  EXPECT_EQ(Se(2), "b");

  // An idle channel before the one playing the same clip is taken first; the other one stops.
  sound_->StopAllSe();
  sound_->PlaySe("a");
  sound_->PlaySe("b");
  Frames(1);
  // Frees channel 0 while b still plays on channel 1. The frame lets the stop take effect, which
  // the assertion confirms before b is asked for again.
  sound_->StopSe("a");
  Frames(1);
  ASSERT_FALSE(sound_->seChannels()[0].Busy());
  sound_->PlaySe("b");
  EXPECT_EQ(Se(0), "b");
  EXPECT_FALSE(sound_->seChannels()[1].Busy());
}

TEST_F(SoundManagerTest, EffectsBelowSilenceOrWhileMutedAreDropped) {
  sound_->Initialize();
  sound_->PlaySe("a", -90);
  // Master and request levels add in decibels: neither -40 is silent alone, but their sum is
  // dropped.
  sound_->masterVolume = -40;
  sound_->PlaySe("a", -40);  // -80 is still silence
  sound_->masterVolume = 0;
  sound_->SetMuted(true);
  sound_->PlaySe("a");
  for (const auto& c : sound_->seChannels()) EXPECT_FALSE(c.Busy());
  EXPECT_EQ(sound_->clipManager()->Count(), 0);
}

TEST_F(SoundManagerTest, EffectWhoseClipIsStillLoadingIsTakenOverFirst) {
  sound_->Initialize();
  // b is not preloaded, so its length is unknown when it is requested. The others are due to end
  // 2, 3 and 4 s after they start, so b's channel 2 has the earliest estimate and e takes it.
  Preload({"a", "c", "d"});
  Frames(1);
  sound_->PlaySe("a");
  sound_->PlaySe("c");
  sound_->PlaySe("b");  // not loaded yet: its estimated end is the request time
  sound_->PlaySe("d");
  EXPECT_TRUE(sound_->IsClipLoading("b"));
  EXPECT_DOUBLE_EQ(sound_->seChannels()[2].EstimatedEndTime, engine_.time().realtimeSinceStartupAsDouble());
  sound_->PlaySe("e");
  EXPECT_EQ(Se(2), "e");
}

TEST_F(SoundManagerTest, EffectPlaysForItsLengthThenReleasesItsChannelAndClip) {
  sound_->Initialize();
  Preload({"short"});
  sound_->PlaySe("short");
  const auto& ch = sound_->seChannels()[0];
  EXPECT_TRUE(ch.Playing);  // loaded and no delay: starts within the request
  EXPECT_EQ(ch.source->volume(), 1.0f);
  Frames(1);
  EXPECT_TRUE(ch.Playing);
  EXPECT_TRUE(ch.actuallyStarted);
  Frames(1);  // the 0.25 s of sound ran out at the start of this frame
  EXPECT_FALSE(ch.Busy());
  EXPECT_EQ(ch.Clip, nullptr);
  sound_->UnloadUnused();
  EXPECT_EQ(sound_->clipManager()->Count(), 0);
}

TEST_F(SoundManagerTest, DelayAndStopWithoutFadeWorkEvenWhileTheClockIsStopped) {
  sound_->Initialize();
  Preload({"a"});
  // Looped, with a 0.25 s delay as the last argument: two frames use up the delay and the sound
  // starts on the third.
  sound_->PlaySe("a", 0, true, true, 1, 0.25f);
  const auto& ch = sound_->seChannels()[0];
  EXPECT_TRUE(ch.playRequested);
  Frames(2);
  EXPECT_FALSE(ch.Playing);
  Frames(1);
  EXPECT_TRUE(ch.Playing);
  EXPECT_TRUE(ch.Looping());
  // With a time scale of 0 scaled time stands still, so a stop that waited on it would never
  // finish; one frame must be enough.
  engine_.time().set_timeScale(0);
  sound_->StopSe("a");
  Frames(1);
  EXPECT_FALSE(ch.Busy());
}

TEST_F(SoundManagerTest, StopSeFadesOutOverItsDuration) {
  sound_->Initialize();
  Preload({"d"});
  sound_->PlaySe("d");
  Frames(1);
  // The fade is linear in decibels, from 0 to -80 over 1 s: four frames are 0.5 s, which gives -40
  // dB, a volume of 0.01. The clip lasts 4 s, so the channel falls idle through the fade and not
  // by running out.
  sound_->StopSe("d", 1);
  const auto& ch = sound_->seChannels()[0];
  Frames(4);
  EXPECT_NEAR(ch.source->volume(), SoundManager::FromDecibel(-40), 1e-5f);
  Frames(4);
  EXPECT_FALSE(ch.Busy());
}

TEST_F(SoundManagerTest, BgmCrossfadeAndIgnoreSame) {
  sound_->Initialize();
  Preload({"m1", "m2"});
  sound_->PlayBgm("m1");
  EXPECT_EQ(sound_->BgmName(), "m1");
  EXPECT_TRUE(sound_->BgmPlaying());
  EXPECT_TRUE(sound_->BgmLooping());
  Frames(1);
  sound_->PlayBgm("m1");  // the same piece: nothing happens
  // The index of the channel the next piece will use. It would have moved on from 1 had the
  // repeated request been taken.
  EXPECT_EQ(sound_->nextBgmChannelIndex(), 1);

  // By default the old piece fades out over 0.5 s, four frames, and the new one waits as long
  // before it starts, on the fifth frame.
  sound_->PlayBgm("m2");
  const auto& old = sound_->bgmChannels()[0];
  const auto& next = sound_->bgmChannels()[1];
  EXPECT_EQ(sound_->BgmName(), "m2");
  Frames(2);  // half the fade: -40 dB
  EXPECT_NEAR(old.source->volume(), SoundManager::FromDecibel(-40), 1e-5f);
  EXPECT_FALSE(next.Playing);
  Frames(2);
  EXPECT_FALSE(old.Busy());
  EXPECT_FALSE(next.Playing);  // its 0.5 s delay has just run out
  Frames(1);
  EXPECT_TRUE(next.Playing);
  EXPECT_FLOAT_EQ(next.source->volume(), 1);

  sound_->StopBgm(0);
  Frames(1);
  EXPECT_FALSE(sound_->BgmPlaying());
  EXPECT_EQ(sound_->BgmName(), "");
}

TEST_F(SoundManagerTest, BgmFadesInFromSilenceAndMasterLevelReachesPlayingSounds) {
  sound_->Initialize();
  Preload({"m1"});
  // The last argument is a fade-in of 1 s, linear in decibels from -80, so four frames reach -40.
  // Looping matters: m1 is just 1 s long and would otherwise end at the eighth frame.
  sound_->PlayBgm("m1", 0, true, 0.5f, 1);
  const auto& ch = sound_->bgmChannels()[0];
  EXPECT_TRUE(ch.Playing);
  EXPECT_NEAR(ch.source->volume(), SoundManager::FromDecibel(-80), 1e-7f);
  Frames(4);
  EXPECT_NEAR(ch.source->volume(), SoundManager::FromDecibel(-40), 1e-5f);
  Frames(4);
  EXPECT_FLOAT_EQ(ch.source->volume(), 1);
  sound_->SetMasterVolume(-20);
  EXPECT_FLOAT_EQ(ch.source->volume(), 1);  // applied at the next update
  Frames(1);
  EXPECT_NEAR(ch.source->volume(), 0.1f, 1e-6f);
}

// The desktop mute: every sound goes silent at once, not at the next update, and no new effect
// starts; the music keeps its place. Levels changed while the game stands paused apply at once,
// and under the pause the music moves on while the effects hold.
TEST_F(SoundManagerTest, SilenceAndLevelsActAtOnceAndTheMusicPlaysOnUnderThePause) {
  sound_->Initialize();
  Preload({"d", "m1", "a"});
  sound_->PlaySe("d");
  sound_->PlayBgm("m1");
  const auto& se = sound_->seChannels()[0];
  const auto& bgm = sound_->bgmChannels()[0];
  Frames(1);
  ASSERT_TRUE(se.Playing && bgm.Playing);

  sound_->SetSilenced(true);
  EXPECT_EQ(se.source->volume(), 0);
  EXPECT_EQ(bgm.source->volume(), 0);
  sound_->PlaySe("a");
  for (const auto& c : sound_->seChannels()) EXPECT_NE(c.ClipName(), "a");
  const float musicAt = bgm.source->time();
  Frames(1);
  EXPECT_EQ(bgm.source->volume(), 0);
  EXPECT_TRUE(bgm.Playing);
  EXPECT_NEAR(bgm.source->time(), musicAt + kDt, 1e-3f);

  sound_->SetSilenced(false);
  EXPECT_FLOAT_EQ(se.source->volume(), 1);
  EXPECT_FLOAT_EQ(bgm.source->volume(), 1);
  sound_->bgmVolume = -20;
  sound_->ApplyLevels();
  EXPECT_NEAR(bgm.source->volume(), 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(se.source->volume(), 1);

  engine_.SetPaused(true);
  const float effectAt = se.source->time();
  const float musicBefore = bgm.source->time();
  Frames(2);
  EXPECT_EQ(se.source->time(), effectAt);
  // The looped clip is 1 s long, so the expected position is taken modulo 1: from 0.9, two frames
  // lead to 0.15.
  EXPECT_NEAR(bgm.source->time(), std::fmod(musicBefore + 2 * kDt, 1.0f), 1e-3f);
}

TEST_F(SoundManagerTest, ReservedBgmStartsOnTheFrameAfterTheCurrentPieceEnds) {
  sound_->Initialize();
  Preload({"m1", "m2"});
  sound_->PlayBgm("m1", 0, false);
  sound_->ReserveBgm("m2");
  EXPECT_TRUE(sound_->bgmReserved());
  const auto& first = sound_->bgmChannels()[0];
  const auto& second = sound_->bgmChannels()[1];
  int frame = 0;
  // The limit of 40 frames ends the loop if the first piece never stops; the count check below
  // then fails.
  while (first.Busy() && frame < 40) {
    Frames(1);
    ++frame;
    if (first.Busy()) {
      EXPECT_FALSE(second.Playing) << frame;
    }
  }
  EXPECT_EQ(frame, 8);  // 1 s of music at 0.125 s a frame
  EXPECT_FALSE(sound_->bgmReserved());
  EXPECT_FALSE(second.Playing);  // unpaused at the end of that frame
  Frames(1);
  EXPECT_TRUE(second.Playing);
}

TEST_F(SoundManagerTest, MissingClipIsReportedOnceAndStaysSilent) {
  sound_->Initialize();
  engine::LogCapture log;
  sound_->PlaySe("nothere");
  for (int i = 0; i < 5000 && sound_->IsClipLoading("nothere"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frames(1, 0);
  }
  Frames(1);
  sound_->PlaySe("nothere");
  Frames(2);
  int count = 0;
  for (const auto& line : log.lines()) count += line.text.find("can't load asset name=nothere") != std::string::npos;
  EXPECT_EQ(count, 1);
  for (const auto& c : sound_->seChannels()) EXPECT_FALSE(c.Busy());
  EXPECT_EQ(sound_->clipManager()->Count(), 1);  // kept as failed: not loaded again
}

TEST_F(SoundManagerTest, CacheDropsTheLeastRecentlyRequestedClipOnceItIsUnused) {
  // One clip more than the 32 the cache settles at. clip0 is requested first, so it is the one to
  // go.
  for (int i = 0; i < 33; ++i) Write("clip" + std::to_string(i), 0.125f);
  sound_->Initialize();
  for (int i = 0; i < 33; ++i) {
    sound_->PlaySe("clip" + std::to_string(i));
    Frames(1, 0);
  }
  // Loads finish in real time and sounds in game time, so each round gives both a little: a 1 ms
  // sleep and a 0.01 s frame.
  for (int i = 0; i < 5000 && sound_->clipManager()->Count() > 32; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frames(1, 0.01f);
  }
  Frames(4);
  EXPECT_EQ(sound_->clipManager()->Count(), 32);
  EXPECT_FALSE(sound_->clipManager()->Contains("clip0"));
  EXPECT_TRUE(sound_->clipManager()->Contains("clip1"));
}

TEST_F(SoundManagerTest, RepeatedShotsAndPlayingFramesAllocateNothing) {
  Write("gun_machingun_shot", 0.25f);  // a name too long for the short-string buffer
  sound_->Initialize();
  Preload({"gun_machingun_shot", "a", "m1"});
  sound_->PlayBgm("m1");
  sound_->PlaySe("a", 0, true);
  sound_->PlaySe("gun_machingun_shot");
  Frames(2);
  g_allocations = 0;
  g_counting = true;
  // The 0.25 s shot is asked for again every 0.125 s, so it keeps restarting on channel 1. The 20
  // frames last 2.5 s, so the looped 2 s effect and 1 s music also wrap round while allocations
  // are counted.
  for (int i = 0; i < 20; ++i) {
    sound_->PlaySe("gun_machingun_shot");
    engine_.Frame(kDt);
  }
  // Counting ends before the checks, since the test library and the string made by Se may allocate
  // themselves.
  g_counting = false;
  EXPECT_EQ(g_allocations, 0);
  EXPECT_EQ(Se(1), "gun_machingun_shot");
}

TEST(SoundManagerLevels, DecibelConversions) {
  EXPECT_FLOAT_EQ(SoundManager::ToDecibel(1), 0);
  EXPECT_NEAR(SoundManager::ToDecibel(0.1f), -20, 1e-4f);
  // Zero and negative volumes have no logarithm, so they give the lowest finite float, not minus
  // infinity or NaN.
  EXPECT_EQ(SoundManager::ToDecibel(0), -3.4028235e38f);
  EXPECT_EQ(SoundManager::ToDecibel(-1), -3.4028235e38f);
  EXPECT_NEAR(SoundManager::FromDecibel(-20), 0.1f, 1e-6f);
  EXPECT_FLOAT_EQ(SoundManager::FromDecibel(0), 1);
}

}  // namespace
