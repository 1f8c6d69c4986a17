/*
 * Runs the audio manager in a real runtime whose sound goes to a headless recorder, so that the
 * tests can read back what was played, paused or resumed. The fixture registers two scenes that
 * each add a manager and loads one of them. The tests reach the manager through its static
 * instance and move time on by stepping the engine.
 */
#include <gtest/gtest.h>
#include "app/runtime.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/headless/headless_audio.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/audio_manager.hpp"

namespace {

class AudioManagerTest : public ::testing::Test {
protected:
    AudioManagerTest() : runtime(Config(audio)) {
        engine.RegisterScene("S", [](Engine& e) { Scenes::AddAudioManager(e); });
        engine.RegisterScene("T", [](Engine& e) { Scenes::AddAudioManager(e); });
        engine.LoadScene("S");
    }
    static App::RuntimeConfig Config(HeadlessAudio& a) {
        App::RuntimeConfig c;
        c.audio = &a;
        return c;
    }
    // Declared before the runtime, which is given its address: members are built in this order and
    // destroyed in reverse, so the recorder outlives the runtime.
    HeadlessAudio audio;
    App::Runtime runtime;
    Engine& engine = runtime.engine();
};

TEST_F(AudioManagerTest, OneManagerSurvivesSceneLoadsWithTheSameSources) {
    Match3::AudioManager* first = Match3::AudioManager::instance;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->sounds.size(), 4u);
    AudioSource* music = first->sounds[0].source;
    EXPECT_EQ(music->clip->name, "bg_music");
    EXPECT_TRUE(music->loop);
    first->Play("bg_music");
    // Each load adds a manager again, and S twice in a row covers reloading the current scene.
    for (const char* scene : {"T", "S", "S"}) {
        engine.LoadScene(scene);
        engine.Step(1.0 / 60);
    }
    int managers = 0;
    for (GameObject* r : engine.roots()) managers += r->GetComponent<Match3::AudioManager>() != nullptr;
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(Match3::AudioManager::instance, first);
    EXPECT_EQ(first->sounds[0].source, music);
    EXPECT_TRUE(music->isPlaying()) << "the music does not belong to a scene";
}

TEST_F(AudioManagerTest, LookupIsExactAndPauseOnlyPausesWhatPlays) {
    auto* am = Match3::AudioManager::instance;
    LogCapture log;
    // Differs from the known clip only in its capital M. With the two unknown names below it makes
    // three warnings and no recorded event.
    am->Play("Match");
    EXPECT_TRUE(log.Contains("Sound clip Match not found", LogLevel::Warning));
    am->Stop("nope");
    am->Pause("nope");
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_EQ(audio.events().size(), 0u);

    log.Clear();
    am->Pause("match");  // not playing: nothing, no warning
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(audio.Count("match", "pause"), 0);

    am->Play("match");
    EXPECT_TRUE(am->sounds[1].source->isPlaying());
    engine.StepSeconds(2.0);
    EXPECT_FALSE(am->sounds[1].source->isPlaying()) << "a one-shot effect ends by itself";

    am->Play("bg_music");
    am->Pause("bg_music");
    EXPECT_FALSE(am->sounds[0].source->isPlaying());
    am->Pause("bg_music");
    EXPECT_EQ(audio.Count("bg_music", "pause"), 1) << "a paused sound is not playing";
    // Play on a paused clip is recorded as a resume.
    am->Play("bg_music");
    EXPECT_EQ(audio.Count("bg_music", "resume"), 1);
    am->Stop("bg_music");
    EXPECT_FALSE(am->sounds[0].source->isPlaying());
}

// Uses no fixture, whose constructor would already have made a manager. Leaving the inner block
// destroys the runtime, which must empty the instance.
TEST(AudioManagerInstance, IsEmptyUntilAManagerExistsAndAfterItIsGone) {
    EXPECT_EQ(Match3::AudioManager::instance, nullptr);
    {
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        Scenes::AddAudioManager(engine);
        EXPECT_NE(Match3::AudioManager::instance, nullptr);
    }
    EXPECT_EQ(Match3::AudioManager::instance, nullptr);
}

}  // namespace

namespace {

TEST_F(AudioManagerTest, TheHeadlessRecorderKeepsARecentHistoryAndCountsEverything) {
    // A long bot run plays tens of thousands of sounds; the recorder must not keep them all.
    auto* am = Match3::AudioManager::instance;
    for (int i = 0; i < 20000; ++i) {
        // Odd turns play match, even ones wrong_match: 10,000 of each, ending with match at i =
        // 19,999.
        am->Play(i % 2 ? "match" : "wrong_match");
        engine.Step(1.0 / 60);
    }
    EXPECT_EQ(audio.events().size(), HeadlessAudio::kHistory);
    EXPECT_EQ(audio.Count("match", "play"), 10000);
    EXPECT_EQ(audio.Count("wrong_match", "play"), 10000);
    EXPECT_EQ(audio.events().back().clip, "match") << "the newest is kept";
    // The last sound started before the final step moved the clock, so it lies one frame behind.
    EXPECT_NEAR(audio.events().back().time, engine.time().time - 1.0 / 60, 1e-6);
    audio.ClearEvents();
    EXPECT_EQ(audio.Count("match", "play"), 0);
    EXPECT_TRUE(audio.events().empty());
}

}  // namespace
