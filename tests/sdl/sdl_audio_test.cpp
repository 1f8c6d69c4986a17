#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "assets/sounds.hpp"
#include "platform/engine/log.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(SdlAudio, TheDeviceOpensAtTheFirstSoundAndClosesAfterSilenceAndAPausedLoopComesBack) {
    SdlAudio audio;
    audio.idleSeconds = 0.2;
    ASSERT_TRUE(audio.Open());
    EXPECT_FALSE(audio.deviceOpen()) << "no device before the first sound";
    auto blip = Assets::SoundClip("match"), music = Assets::SoundClip("bg_music");

    VoiceId v = audio.Play(blip, 1.0f, 1.0f, false);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(audio.deviceOpen());
    EXPECT_TRUE(audio.IsPlaying(v));
    audio.Update();
    EXPECT_TRUE(audio.deviceOpen()) << "open while it sounds";
    Sleep(blip->seconds() + 0.3);
    audio.Update();  // the silence starts being counted here
    Sleep(0.25);
    audio.Update();
    EXPECT_FALSE(audio.deviceOpen()) << "closed after the silence";
    EXPECT_FALSE(audio.IsPlaying(v));

    // A paused loop is silence too; resumed, it plays again on a reopened device.
    VoiceId m = audio.Play(music, 0.5f, 1.0f, true);
    audio.Pause(m);
    audio.Update();
    Sleep(0.25);
    audio.Update();
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_TRUE(audio.IsPaused(m));
    EXPECT_FALSE(audio.IsPlaying(m));
    audio.Resume(m);
    EXPECT_TRUE(audio.deviceOpen());
    EXPECT_TRUE(audio.IsPlaying(m));
    audio.Stop(m);
    EXPECT_FALSE(audio.IsPaused(m));
}

TEST(SdlAudio, AVoiceNobodyCanHearKeepsNoDeviceOpenAndStillEndsByTheClock) {
    SdlAudio audio;
    audio.idleSeconds = 0.2;
    ASSERT_TRUE(audio.Open());
    auto blip = Assets::SoundClip("match");
    VoiceId v = audio.Play(blip, 0.0f, 1.0f, false);
    ASSERT_NE(v, 0u);
    EXPECT_FALSE(audio.deviceOpen()) << "silence needs no audio thread";
    EXPECT_TRUE(audio.IsPlaying(v));
    audio.Update();
    Sleep(blip->seconds() + 0.1);
    audio.Update();
    EXPECT_FALSE(audio.IsPlaying(v)) << "it ended as if it had played";
    EXPECT_FALSE(audio.deviceOpen());

    // An audible sound beside a silent loop opens the device; once it ends, the loop alone does
    // not keep it open, and the loop is still there.
    VoiceId loop = audio.Play(Assets::SoundClip("bg_music"), 0.0f, 1.0f, true);
    VoiceId s = audio.Play(blip, 1.0f, 1.0f, false);
    EXPECT_TRUE(audio.deviceOpen());
    Sleep(blip->seconds() + 0.2);
    audio.Update();
    EXPECT_FALSE(audio.IsPlaying(s));
    Sleep(0.25);
    audio.Update();
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_TRUE(audio.IsPlaying(loop));
}

TEST(SdlAudio, ADeviceThatNeverBlocksIsClosedAndTheGameGoesOnSilently) {
    // SDL's file driver without its delay takes audio as fast as it is mixed, like a null sink.
    TempDir dir;
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", (dir / "out.raw").string());
    ScopedEnv delay("SDL_DISKAUDIODELAY", "0");
    SdlAudio audio;
    ASSERT_TRUE(audio.Open());
    VoiceId m = audio.Play(Assets::SoundClip("bg_music"), 0.5f, 1.0f, true);
    ASSERT_NE(m, 0u);
    LogCapture log;
    for (int i = 0; i < 100 && audio.deviceOpen(); ++i) {
        Sleep(0.01);
        audio.Update();
    }
    EXPECT_FALSE(audio.deviceOpen());
    EXPECT_TRUE(log.ContainsSubstring("faster than it can play"));
    EXPECT_EQ(audio.Play(Assets::SoundClip("match"), 1.0f, 1.0f, false), 0u) << "silent from then on";
    EXPECT_FALSE(audio.deviceOpen());
}

}  // namespace
