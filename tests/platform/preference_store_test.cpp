/*
 * Exercises PreferenceStore on real files: values are set and saved, then a second store opened on
 * the same path shows what reached the disk. Damage is made by rewriting the file's bytes between
 * the two stores, and a LogCapture created before the reopening holds the warnings that loading
 * gives. Some tests fork, either to kill a writer in the middle of its work or to get the id of a
 * process that has ended. Save can be checked at once, but a write started by FlushIfDue needs
 * WaitForWrites before the file is read.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <functional>
#include <map>

#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Reads in binary so that damaged text compares byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so a
// store opened on the next line sees the full text.
void Spit(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Matches ".tmp-" anywhere in the name, so the temporaries of both the file and its .bak copy are
// counted.
int Temporaries(const std::filesystem::path& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
    return n;
}

TEST(PreferenceStore, AbsentKeysAndKeysOfAnotherKindReadTheirDefaults) {
    PreferenceStore s;
    EXPECT_EQ(s.GetInt("X"), 0);
    EXPECT_EQ(s.GetFloat("X"), 0.0f);
    EXPECT_EQ(s.GetString("X"), "");
    // The key now exists but holds a string; the integer getter must give its default and not try
    // to convert the text.
    s.SetString("X", "text");
    EXPECT_EQ(s.GetInt("X"), 0);
    s.SetInt("x", 5);
    EXPECT_EQ(s.GetInt("X"), 0) << "keys are case-sensitive";
    EXPECT_EQ(s.GetInt("x"), 5);
}

TEST(PreferenceStore, ValuesSurviveARestartExactly) {
    TempDir dir;
    // Values that a short decimal form or a careless parser would change: 1e-38f and denorm_min
    // are subnormal, -0.0f carries only a sign, and 16777217 is 2^24 + 1, which a float already
    // rounds to 16777216 here.
    const float floats[] = {0.05f, 1251.05f, 1e-38f, std::numeric_limits<float>::denorm_min(), -0.0f,
                            16777217.0f, std::numeric_limits<float>::max(), 0.1f + 0.2f};
    {
        PreferenceStore s(dir / "prefs.json");
        for (std::size_t i = 0; i < std::size(floats); ++i) s.SetFloat("F" + std::to_string(i), floats[i]);
        // The least int, written as a subtraction because 2147483648 by itself does not fit in an
        // int.
        s.SetInt("I", -2147483647 - 1);
        s.SetString("S", "নাম \"quoted\"\n\\");
        // The explicit length 6 covers the control characters, and the zero byte is added as a
        // string of its own, because building from a plain literal would stop at it. The value is
        // 10 bytes long.
        s.SetString("C", std::string("\x01\x1f\x7f\t\r/", 6) + std::string(1, '\0') + "end");
        s.SetInt("key \"with\" quotes\n", 7);
        ASSERT_TRUE(s.Save());
        EXPECT_FALSE(s.dirty());
    }
    PreferenceStore again(dir / "prefs.json");
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        float f = again.GetFloat("F" + std::to_string(i));
        // Compares bits, since == would accept 0.0f in place of -0.0f.
        EXPECT_EQ(std::memcmp(&f, &floats[i], sizeof f), 0) << "float " << i << " changed bits";
    }
    EXPECT_EQ(again.GetInt("I"), -2147483647 - 1);
    EXPECT_EQ(again.GetString("S"), "নাম \"quoted\"\n\\");
    EXPECT_EQ(again.GetString("C"), std::string("\x01\x1f\x7f\t\r/", 6) + std::string(1, '\0') + "end");
    EXPECT_EQ(again.GetInt("key \"with\" quotes\n"), 7);
    EXPECT_TRUE(again.setAside().empty());
}

TEST(PreferenceStore, AnUnreadableFileIsKeptAsideAndDefaultsAreUsed) {
    // The first two are not JSON and the third is JSON of the wrong shape. The last two have a
    // proper frame, but their only entry is unusable: text where an int belongs, and a number
    // beyond 32 bits. All five must leave the store empty.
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
        // Must exist before the store, because the warning is given while the constructor loads
        // the file.
        LogCapture log;
        PreferenceStore s(dir / "prefs.json");
        EXPECT_TRUE(s.values().empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        ASSERT_FALSE(s.setAside().empty());
        std::ifstream kept(s.setAside());
        std::string content((std::istreambuf_iterator<char>(kept)), {});
        EXPECT_EQ(content, body) << "the unreadable file is kept as it was";
        // Setting the bad file aside must not block the path: the same store can still save there,
        // and the result loads.
        s.SetInt("A", 1);
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetInt("A"), 1);
    }
}

TEST(PreferenceStore, ABadEntryCostsOnlyItselfAndIsNamedInTheWarning) {
    TempDir dir;
    // Three usable entries mixed with three bad ones: text for an int, an unknown kind, and an int
    // out of range. Only the three usable ones may be left in values().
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
    // Three bad entries still give a single warning, which lists all their names.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsSubstring("BAD_INT, BAD_KIND, HUGE"));
    ASSERT_FALSE(s.setAside().empty());
    std::ifstream kept(s.setAside());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), body) << "the original is kept as it was";
    ASSERT_TRUE(s.Save());
    PreferenceStore again(dir / "prefs.json");
    // Save wrote just the three usable entries, so the reload finds nothing to complain about.
    EXPECT_EQ(again.values().size(), 3u);
    EXPECT_TRUE(again.setAside().empty()) << "the rewritten file reads cleanly";
}

TEST(PreferenceStore, AFileThatCannotBeOpenedIsReportedAsSuch) {
    if (geteuid() == 0) GTEST_SKIP() << "root opens any file";
    TempDir dir;
    { std::ofstream(dir / "prefs.json") << R"({"format":"match3-preferences","version":1,"values":{}})"; }
    // The file exists and its content is valid, so the permissions alone make the load fail. The
    // log must tell this apart from content that could not be parsed.
    std::filesystem::permissions(dir / "prefs.json", std::filesystem::perms::none);
    LogCapture log;
    PreferenceStore s(dir / "prefs.json");
    EXPECT_TRUE(log.ContainsSubstring("cannot be opened"));
    EXPECT_FALSE(log.ContainsSubstring("could not be read"));
}

TEST(PreferenceStore, FlushSavesOnlyAChangedStoreAndOnlyWhenDue) {
    TempDir dir;
    PreferenceStore s(dir / "prefs.json");
    // A delay of zero makes any change due at once, so the missing file shows that an unchanged
    // store is skipped whatever the delay.
    s.FlushIfDue(std::chrono::milliseconds(0));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json")) << "nothing changed, nothing written";
    s.SetInt("A", 1);
    // The store has a change now, but an hour has not passed since, so this call must leave the
    // disk alone.
    s.FlushIfDue(std::chrono::hours(1));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));
    s.FlushIfDue(std::chrono::milliseconds(0));
    s.WaitForWrites();
    EXPECT_EQ(PreferenceStore(dir / "prefs.json").GetInt("A"), 1);
    s.SetInt("A", 1);
    EXPECT_FALSE(s.dirty()) << "writing the same value is no change";
}

TEST(PreferenceStore, AKillDuringHeavyWritingLeavesALoadableFile) {
    TempDir dir;
    auto file = dir / "prefs.json";
    // All rounds use the same file, so each child carries on from the counter that the killed one
    // before it left behind.
    for (int round = 0; round < 5; ++round) {
        // The child reports its first save, so that a slow machine still kills it mid-writing.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child's loop has no exit. It ends only by SIGKILL, so it never runs on into the
        // parent's checks.
        if (child == 0) {
            close(ready[0]);
            PreferenceStore s(file);
            for (int i = s.GetInt("counter") + 1;; ++i) {
                s.SetInt("counter", i);
                s.SetString("text", std::string(static_cast<std::size_t>(i % 500), 'x'));
                s.SetFloat("half", static_cast<float>(i) / 2.0f);
                s.Save();
                // True only after the first save; the -1 set below keeps later steps from writing
                // to the closed descriptor.
                if (ready[1] >= 0) {
                    (void)!write(ready[1], "s", 1);
                    close(ready[1]);
                    ready[1] = -1;
                }
            }
        }
        // With the parent's copy of the write end closed, a child that dies before its first save
        // makes read return 0 and fails the assertion instead of blocking for ever.
        close(ready[1]);
        char saved = 0;
        ASSERT_EQ(read(ready[0], &saved, 1), 1) << "the writer saved once";
        close(ready[0]);
        // From 20 ms in the first round to 80 ms in the fifth, so that the kills land at different
        // points of the writing.
        usleep(20000 + 15000 * round);
        kill(child, SIGKILL);
        int status = 0;
        // Reaps the child, so that its process id no longer names a process when the next store
        // looks for leftover temporaries.
        waitpid(child, &status, 0);
        LogCapture log;
        PreferenceStore loaded(file);
        EXPECT_TRUE(loaded.setAside().empty()) << "round " << round;
        EXPECT_EQ(Temporaries(file.parent_path()), 0) << "the killed writer's temp file is cleaned at start";
        int counter = loaded.GetInt("counter");
        EXPECT_GT(counter, 0);
        // Every save holds all three values of the same step.
        EXPECT_EQ(loaded.GetString("text").size(), static_cast<std::size_t>(counter % 500));
        EXPECT_EQ(loaded.GetFloat("half"), static_cast<float>(counter) / 2.0f);
    }
}

// A device that has saved twice: the file holds the latest values, its last good copy the ones
// before. Keys sort as written; "AAA_CHANGED" (the one value that differs between the two) comes
// first, so that damage further down leaves it to the file.
struct SavedTwice {
    // Declared before file, whose initialiser uses it; members are initialised in the order of
    // declaration.
    TempDir dir;
    std::filesystem::path file = dir / "prefs.json";
    std::map<std::string, PreferenceStore::Value> latest;
    SavedTwice() {
        PreferenceStore s(file);
        s.SetString("MATCH3_API_USER_ID", "0123456789abcdef0123456789abcdef");
        s.SetString("MATCH3_API_USER_EMAIL", "someone@example.org");
        s.SetString("MATCH3_API_USER_USERNAME", "নাম ABCDEFGH");
        s.SetInt("FLAG_MATCH3_API_LOGGED_IN", 1);
        s.SetFloat("MATCH3_API_DIAMOND_POINT", 1251.05f);
        // Keys 100 to 139 give the file a long middle part for the cuts and overwrites to land in.
        // The damage cases look up 120 and 130 by name, so those must stay in the range.
        for (int i = 0; i < 40; ++i) s.SetInt("MATCH3_FILLER_" + std::to_string(100 + i), i);
        s.SetInt("AAA_CHANGED", 1);
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which gtest
        // does not allow in a constructor.
        EXPECT_TRUE(s.Save());
        // The second save turns the first file into the last good copy. The copy therefore holds 1
        // here and the file 2, while every other entry is the same in both.
        s.SetInt("AAA_CHANGED", 2);
        EXPECT_TRUE(s.Save());
        latest = s.values();
    }
};

TEST(PreferenceStore, ADamagedFileKeepsEveryEntryThatReadsAndTakesTheRestFromItsLastGoodCopy) {
    // Each case edits the saved text in place. All but "emptied" leave the top of the file
    // readable, so AAA_CHANGED must come back as 2 from the file itself; a result of 1 would mean
    // the older copy was preferred over a readable entry.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        bool lastChangeLost = false;  // the file's newest value is gone: its copy's is the best left
    } cases[] = {
        {"an invalid byte in one value", [](std::string& t) { t[t.find("someone@") + 3] = '\xff'; }},
        {"a character's last byte cut", [](std::string& t) { t.erase(t.find(" ABCDEFGH\"") - 1, 1); }},
        {"the closing braces cut", [](std::string& t) { t.resize(t.size() - 3); }},
        {"cut at half", [](std::string& t) { t.resize(t.size() / 2); }},
        {"emptied", [](std::string& t) { t.clear(); }, true},
        {"a quote lost in the middle", [](std::string& t) { t[t.find("\"MATCH3_FILLER_120\"")] = 'x'; }},
        {"a torn page of zero bytes", [](std::string& t) { std::fill_n(t.begin() + t.size() / 3, 200, '\0'); }},
        {"a stray byte between entries", [](std::string& t) { t.insert(t.find("\n\"MATCH3_FILLER_130\""), "\x80"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory for each case, since loading and saving below change both the file and
        // its copy.
        SavedTwice device;
        std::string text = Slurp(device.file);
        c.damage(text);
        Spit(device.file, text);
        LogCapture log;
        PreferenceStore s(device.file);
        EXPECT_EQ(s.GetString("MATCH3_API_USER_ID"), "0123456789abcdef0123456789abcdef") << "still signed in";
        auto expected = device.latest;
        // With nothing left in the file, everything comes from the copy, which was made before the
        // second save.
        if (c.lastChangeLost) expected["AAA_CHANGED"] = 1;
        EXPECT_EQ(s.values(), expected) << "every entry as last saved";
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        ASSERT_FALSE(s.setAside().empty());
        EXPECT_EQ(Slurp(s.setAside()), text) << "the damaged file is kept as it was";
        ASSERT_TRUE(s.Save());
        PreferenceStore again(device.file);
        EXPECT_TRUE(again.setAside().empty()) << "the file is whole again";
        // A plain reload gives the merged values, so the repair was written out and does not
        // depend on the copy again.
        EXPECT_EQ(again.values(), expected);
    }
}

TEST(PreferenceStore, WithoutALastGoodCopyOnlyTheDamagedEntryIsLostAndItIsNamed) {
    TempDir dir;
    {
        PreferenceStore s(dir / "prefs.json");
        s.SetString("MATCH3_API_USER_ID", "0123456789abcdef0123456789abcdef");
        s.SetString("MATCH3_API_USER_EMAIL", "someone@example.org");
        s.SetInt("MATCH3_SCORE", 120);
        ASSERT_TRUE(s.Save());
    }
    ASSERT_FALSE(std::filesystem::exists(dir / "prefs.json.bak")) << "a first save has nothing to keep";
    std::string text = Slurp(dir / "prefs.json");
    // Overwrites the "e" of "some" with 0xff, a byte that never occurs in UTF-8. The quotes and
    // braces around it stay whole, so only this entry is affected.
    text[text.find("someone@") + 3] = '\xff';
    Spit(dir / "prefs.json", text);
    LogCapture log;
    PreferenceStore s(dir / "prefs.json");
    EXPECT_EQ(s.GetString("MATCH3_API_USER_ID"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(s.GetInt("MATCH3_SCORE"), 120);
    EXPECT_FALSE(s.HasKey("MATCH3_API_USER_EMAIL"));
    EXPECT_TRUE(log.ContainsSubstring("lost: MATCH3_API_USER_EMAIL")) << "what was dropped is logged";
}

TEST(PreferenceStore, AFlushWritesOnTheWriterThreadAndTheReplacedFileBecomesTheLastGoodCopy) {
    TempDir dir;
    auto file = dir / "prefs.json";
    PreferenceStore s(file);
    EXPECT_EQ(s.backup(), dir / "prefs.json.bak");
    s.SetInt("A", 1);
    s.FlushIfDue(std::chrono::milliseconds(0));
    // The change counts as saved from the moment it is handed over, before the file is known to be
    // written; hence the wait on the next line.
    EXPECT_FALSE(s.dirty()) << "handed to the writer";
    s.WaitForWrites();
    EXPECT_EQ(PreferenceStore(file).GetInt("A"), 1);
    s.SetInt("A", 2);
    s.FlushIfDue(std::chrono::milliseconds(0));
    s.WaitForWrites();
    EXPECT_EQ(PreferenceStore(file).GetInt("A"), 2);
    // The copy is an ordinary preferences file and can be opened as a store itself. It trails the
    // main file by one write.
    EXPECT_EQ(PreferenceStore(s.backup()).GetInt("A"), 1);
    s.SetInt("A", 3);
    s.FlushIfDue(std::chrono::milliseconds(0));  // the store's end waits for this write
    s = PreferenceStore();
    EXPECT_EQ(PreferenceStore(file).GetInt("A"), 3);

    // A file gone missing (only a file system without hard links leaves that) falls back to the copy.
    std::filesystem::remove(file);
    LogCapture log;
    PreferenceStore restored(file);
    // The third write left 3 in the file and 2 in the copy, so with the file removed 2 is the
    // newest value left.
    EXPECT_EQ(restored.GetInt("A"), 2);
    EXPECT_TRUE(log.ContainsSubstring("is missing"));
}

TEST(PreferenceStore, TemporaryFilesOfKilledWritersAreRemovedAtStartAndThoseOfLiveOnesKept) {
    TempDir dir;
    // A child that exits at once and is reaped gives a process id that was real but no longer
    // runs. It leaves by _exit to skip the exit handlers and buffered output inherited from the
    // test process.
    pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const std::string d = std::to_string(dead), live = std::to_string(getpid());
    // Only the first two may go: they belong to this file or its copy and carry the dead id. The
    // last name needs its explicit std::string, because every element of the braced list must have
    // one type.
    for (const std::string& name : {"prefs.json.tmp-" + d, "prefs.json.bak.tmp-" + d, "prefs.json.tmp-" + live,
                                   "other.json.tmp-" + d, std::string("prefs.json.tmp-notapid")})
        Spit(dir / name, "partial");
    PreferenceStore s(dir / "prefs.json");
    EXPECT_FALSE(std::filesystem::exists(dir / ("prefs.json.tmp-" + d)));
    EXPECT_FALSE(std::filesystem::exists(dir / ("prefs.json.bak.tmp-" + d)));
    EXPECT_TRUE(std::filesystem::exists(dir / ("prefs.json.tmp-" + live))) << "a running writer's file stays";
    EXPECT_TRUE(std::filesystem::exists(dir / ("other.json.tmp-" + d))) << "another file's";
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json.tmp-notapid"));
}

TEST(PreferenceStore, TextThatIsNotUtf8IsStoredRepairedAndSavesAndReloads) {
    TempDir dir;
    PreferenceStore s(dir / "prefs.json");
    // The literal is split because "c" is a hex digit and would otherwise be read as part of \xff.
    s.SetString("S", "ab\xff" "c\xe0\x80");
    s.SetInt("K\xfe", 4);
    // Each bad byte becomes one U+FFFD (EF BF BD). E0 cannot be followed by 80, so those two bytes
    // are replaced separately and give two marks.
    EXPECT_EQ(s.GetString("S"), "ab\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD");
    // Keys are repaired as well, so the entry is found under its repaired name.
    EXPECT_EQ(s.GetInt("K\xEF\xBF\xBD"), 4);
    ASSERT_TRUE(s.Save());
    PreferenceStore again(dir / "prefs.json");
    EXPECT_TRUE(again.setAside().empty());
    // Equal because the repair happens when a value is set, not when it is saved: memory and disk
    // hold the same text.
    EXPECT_EQ(again.values(), s.values());
}

TEST(PreferenceStore, FilesOfTheEarlierLayoutReadCleanlyAndSalvageTheSame) {
    // The earlier layout spread each entry over three lines.
    const std::string earlier =
        "{\n \"format\": \"match3-preferences\",\n \"version\": 1,\n \"values\": {\n"
        "  \"FLAG_SOUND\": {\n   \"int\": 1\n  },\n"
        "  \"MATCH3_API_DIAMOND_POINT\": {\n   \"float\": 1251.050048828125\n  },\n"
        "  \"MATCH3_API_USER_EMAIL\": {\n   \"string\": \"someone@example.org\"\n  },\n"
        "  \"MATCH3_API_USER_ID\": {\n   \"string\": \"0123456789abcdef\"\n  },\n"
        "  \"NOT_A_NUMBER\": {\n   \"float\": \"nan\"\n  }\n }\n}\n";
    TempDir dir;
    Spit(dir / "prefs.json", earlier);
    {
        PreferenceStore s(dir / "prefs.json");
        EXPECT_TRUE(s.setAside().empty());
        EXPECT_EQ(s.values().size(), 5u);
        EXPECT_EQ(s.GetFloat("MATCH3_API_DIAMOND_POINT"), 1251.05f);
        // NaN is unequal to itself, so a comparison with EXPECT_EQ could not pass.
        EXPECT_TRUE(std::isnan(s.GetFloat("NOT_A_NUMBER")));
    }
    std::string damaged = earlier;
    damaged[damaged.find("someone@") + 3] = '\xff';
    // Cuts the last two closing braces with their newlines, those of "values" and of the whole
    // object; the last entry keeps its own brace.
    damaged.resize(damaged.size() - 4);
    Spit(dir / "prefs.json", damaged);
    LogCapture log;
    PreferenceStore s(dir / "prefs.json");
    // Five entries less the damaged address. The store above never saved, so there is no copy to
    // take it from.
    EXPECT_EQ(s.values().size(), 4u);
    EXPECT_EQ(s.GetString("MATCH3_API_USER_ID"), "0123456789abcdef");
    EXPECT_TRUE(log.ContainsSubstring("lost: MATCH3_API_USER_EMAIL"));
}

}  // namespace
