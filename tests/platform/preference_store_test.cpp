#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

TEST(PreferenceStore, AbsentKeysAndKeysOfAnotherKindReadTheirDefaults) {
    PreferenceStore s;
    EXPECT_EQ(s.GetInt("X"), 0);
    EXPECT_EQ(s.GetFloat("X"), 0.0f);
    EXPECT_EQ(s.GetString("X"), "");
    s.SetString("X", "text");
    EXPECT_EQ(s.GetInt("X"), 0);
    s.SetInt("x", 5);
    EXPECT_EQ(s.GetInt("X"), 0) << "keys are case-sensitive";
    EXPECT_EQ(s.GetInt("x"), 5);
}

TEST(PreferenceStore, ValuesSurviveARestartExactly) {
    TempDir dir;
    const float floats[] = {0.05f, 1251.05f, 1e-38f, std::numeric_limits<float>::denorm_min(), -0.0f,
                            16777217.0f, std::numeric_limits<float>::max(), 0.1f + 0.2f};
    {
        PreferenceStore s(dir / "prefs.json");
        for (std::size_t i = 0; i < std::size(floats); ++i) s.SetFloat("F" + std::to_string(i), floats[i]);
        s.SetInt("I", -2147483647 - 1);
        s.SetString("S", "নাম \"quoted\"\n\\");
        ASSERT_TRUE(s.Save());
        EXPECT_FALSE(s.dirty());
    }
    PreferenceStore again(dir / "prefs.json");
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        float f = again.GetFloat("F" + std::to_string(i));
        EXPECT_EQ(std::memcmp(&f, &floats[i], sizeof f), 0) << "float " << i << " changed bits";
    }
    EXPECT_EQ(again.GetInt("I"), -2147483647 - 1);
    EXPECT_EQ(again.GetString("S"), "নাম \"quoted\"\n\\");
    EXPECT_TRUE(again.setAside().empty());
}

TEST(PreferenceStore, AnUnreadableFileIsKeptAsideAndDefaultsAreUsed) {
    const char* bodies[] = {
        "{not json",
        "",
        "[1,2,3]",
        R"({"format":"match3-preferences","version":1,"values":{"A":{"int":"one"}}})",
        R"({"format":"match3-preferences","version":1,"values":{"A":{"int":99999999999}}})",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        TempDir dir;
        { std::ofstream(dir / "prefs.json") << body; }
        LogCapture log;
        PreferenceStore s(dir / "prefs.json");
        EXPECT_TRUE(s.values().empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        ASSERT_FALSE(s.setAside().empty());
        std::ifstream kept(s.setAside());
        std::string content((std::istreambuf_iterator<char>(kept)), {});
        EXPECT_EQ(content, body) << "the unreadable file is kept as it was";
        s.SetInt("A", 1);
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetInt("A"), 1);
    }
}

TEST(PreferenceStore, ABadEntryCostsOnlyItselfAndIsNamedInTheWarning) {
    TempDir dir;
    const std::string body =
        R"({"format":"match3-preferences","version":1,"values":{)"
        R"("MATCH3_API_USER_ID":{"string":"0123456789abcdef0123456789abcdef"},"BAD_INT":{"int":"one"},)"
        R"("MATCH3_SCORE":{"int":120},"BAD_KIND":{"colour":3},"HUGE":{"int":99999999999},"F":{"float":0.25}}})";
    { std::ofstream(dir / "prefs.json") << body; }
    LogCapture log;
    PreferenceStore s(dir / "prefs.json");
    EXPECT_EQ(s.GetString("MATCH3_API_USER_ID"), "0123456789abcdef0123456789abcdef") << "the account survives";
    EXPECT_EQ(s.GetInt("MATCH3_SCORE"), 120);
    EXPECT_EQ(s.GetFloat("F"), 0.25f);
    EXPECT_EQ(s.values().size(), 3u);
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsSubstring("BAD_INT, BAD_KIND, HUGE"));
    ASSERT_FALSE(s.setAside().empty());
    std::ifstream kept(s.setAside());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), body) << "the original is kept as it was";
    ASSERT_TRUE(s.Save());
    PreferenceStore again(dir / "prefs.json");
    EXPECT_EQ(again.values().size(), 3u);
    EXPECT_TRUE(again.setAside().empty()) << "the rewritten file reads cleanly";
}

TEST(PreferenceStore, AFileThatCannotBeOpenedIsReportedAsSuch) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens any file";
    TempDir dir;
    { std::ofstream(dir / "prefs.json") << R"({"format":"match3-preferences","version":1,"values":{}})"; }
    std::filesystem::permissions(dir / "prefs.json", std::filesystem::perms::none);
    LogCapture log;
    PreferenceStore s(dir / "prefs.json");
    EXPECT_TRUE(log.ContainsSubstring("cannot be opened"));
    EXPECT_FALSE(log.ContainsSubstring("could not be read"));
}

TEST(PreferenceStore, FlushSavesOnlyAChangedStoreAndOnlyWhenDue) {
    TempDir dir;
    PreferenceStore s(dir / "prefs.json");
    s.FlushIfDue(std::chrono::milliseconds(0));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json")) << "nothing changed, nothing written";
    s.SetInt("A", 1);
    s.FlushIfDue(std::chrono::hours(1));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));
    s.FlushIfDue(std::chrono::milliseconds(0));
    EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetInt("A"), 1);
    s.SetInt("A", 1);
    EXPECT_FALSE(s.dirty()) << "writing the same value is no change";
}

TEST(PreferenceStore, AKillDuringHeavyWritingLeavesALoadableFile) {
    TempDir dir;
    auto file = dir / "prefs.json";
    for (int round = 0; round < 5; ++round) {
        // The child reports its first save, so that a slow machine still kills it mid-writing.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            PreferenceStore s(file);
            for (int i = s.GetInt("counter") + 1;; ++i) {
                s.SetInt("counter", i);
                s.SetString("text", std::string(static_cast<std::size_t>(i % 500), 'x'));
                s.SetFloat("half", static_cast<float>(i) / 2.0f);
                s.Save();
                if (ready[1] >= 0) {
                    (void)!write(ready[1], "s", 1);
                    close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        close(ready[1]);
        char saved = 0;
        ASSERT_EQ(read(ready[0], &saved, 1), 1) << "the writer saved once";
        close(ready[0]);
        usleep(20000 + 15000 * round);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        LogCapture log;
        PreferenceStore loaded(file);
        EXPECT_TRUE(loaded.setAside().empty()) << "round " << round;
        int counter = loaded.GetInt("counter");
        EXPECT_GT(counter, 0);
        // Every save holds all three values of the same step.
        EXPECT_EQ(loaded.GetString("text").size(), static_cast<std::size_t>(counter % 500));
        EXPECT_EQ(loaded.GetFloat("half"), static_cast<float>(counter) / 2.0f);
    }
}

}  // namespace
