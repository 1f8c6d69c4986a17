// Scripted runs of the real program for the screens' feedback: the free-hearts button while its
// video loads, the block puzzle's tray and conveyor, and links that cannot be opened.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/support/script_run.hpp"

namespace {

// The shared scripted run, with what these cases read of it.
struct FeedbackRun : ScriptRun {
    int Count(const std::string& path) const {
        int n = 0;
        for (const auto& entry : dump["ui"]) n += entry["path"] == path;
        return n;
    }
    // Settings with the development values and some changed.
    std::string Config(const std::function<void(nlohmann::json&)>& change) {
        std::ifstream in(std::string(MATCH3_SOURCE_DIR) + "/config/development.json");
        nlohmann::json c = nlohmann::json::parse(in);
        change(c);
        std::ofstream(dir / "settings.json") << c.dump(1);
        return Path("settings.json");
    }
};

// A press while the first video still loads says so, instead of doing nothing.
TEST(FeedbackScript, FreeHeartsWhileTheVideoLoadsShowsTheNotReadyPanel) {
    FeedbackRun run;
    run.Run(R"(click Play Jewels
wait 0.5
click Canvas/LoginPanel/Window/CloseButton
expect-active AdNotReadyPanel 0
click FreeHeartsButton
expect-active AdNotReadyPanel 1
wait 2.5
expect-active AdNotReadyPanel 0
)");
    EXPECT_EQ(run.result.status, 0) << run.result.output;
}

// A tray shape dropped on a slot stays in the tray and feeds the conveyor once; three drops of
// slot blocks never pile blocks up in a slot.
TEST(FeedbackScript, TheBlockPuzzleKeepsItsTrayAndOneBlockASlot) {
    FeedbackRun run;
    run.Run("click Block Puzzle\nwait 3\n"
            "dump " + run.Path("before.json") + "\n"
            "drag Canvas/Stage/Tray/BlockEll MiddleSlot\nwait 1.5\n"
            "expect-active Canvas/Stage/Tray/BlockEll 1\n"
            "drag LeftSlot MiddleSlot\nwait 1.5\n"
            "drag LeftSlot RightSlot\nwait 1.5\n"
            "drag LeftSlot MiddleSlot\nwait 1.5\n"
            "dump " + run.Path("dump.json") + "\n");
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    EXPECT_EQ(run.Count("Canvas/Stage/Tray/BlockEll") + run.Count("Canvas/Stage/Tray/BlockTee") +
                  run.Count("Canvas/Stage/Tray/BlockZig"),
              3)
        << "the tray keeps its three shapes";
    for (const char* slot : {"LeftSlot", "MiddleSlot", "RightSlot"}) {
        int blocks = 0;
        std::string prefix = std::string("Canvas/Stage/") + slot + "/Block";
        for (const auto& entry : run.dump["ui"]) {
            std::string path = entry["path"];
            blocks += path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos;
        }
        EXPECT_LE(blocks, 1) << slot << " shows one block at most once the conveyor has settled";
    }
}

// A slot block let go on the board where another already lies goes back to where it was.
TEST(FeedbackScript, ABlockLetGoOnAnotherOnTheBoardGoesBack) {
    FeedbackRun run;
    run.Run("click Block Puzzle\nwait 3\n"
            "drag LeftSlot Canvas/Stage/Board\nwait 0.5\n"
            "drag MiddleSlot Canvas/Stage/Board\nwait 0.5\n"
            "dump " + run.Path("dump.json") + "\n");
    ASSERT_EQ(run.result.status, 0) << run.result.output;
    // The middle slot's block is back in its slot at its rest place.
    bool atRest = false;
    for (const auto& entry : run.dump["ui"]) {
        std::string path = entry["path"];
        if (path.rfind("Canvas/Stage/MiddleSlot/Block", 0) == 0 && path.find('/', 29) == std::string::npos)
            atRest |= entry["position"][1].get<double>() == 0.0;
    }
    EXPECT_TRUE(atRest);
}

// Rate us and Privacy with no program to open them: a note says so and shows the support address.
TEST(FeedbackScript, ALinkThatCannotBeOpenedSaysSoWithTheSupportAddress) {
    FeedbackRun run;
    std::string config = run.Config([](nlohmann::json& c) {
        c["links"]["privacyUrl"] = "ftp://nowhere.example/privacy";
        c["support"]["email"] = "help@jewels.example";
    });
    run.Run(R"(click Settings
expect-active LinkNote 0
click PrivacyButton
expect-active LinkNote 1
expect-text Canvas/GlobalPanel/Window/LinkNote/Address help@jewels.example
wait 7
expect-active LinkNote 0
click RateButton
expect-active LinkNote 0
)",
            {"--config", config});
    EXPECT_EQ(run.result.status, 0) << run.result.output;
}

}  // namespace
