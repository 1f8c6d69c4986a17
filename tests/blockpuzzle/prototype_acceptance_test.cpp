// The prototype scenes through the real program: headless runs with --dump-state and --script.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// A file that cannot be opened gives null and malformed text gives a discarded value, since parse
// is told not to throw. Neither is an object, so is_object() covers both.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// The entries whose path is exactly parent + "/" + something without a further slash.
std::vector<nlohmann::json> Children(const nlohmann::json& dump, const std::string& parent) {
    std::vector<nlohmann::json> out;
    for (const auto& e : dump["ui"]) {
        std::string p = e["path"];
        // rfind with position 0 is a starts-with test. The added slash keeps a sibling such as
        // Grid2 out when parent ends in Grid, and the second search begins just past it, so
        // Grid/Cell passes and Grid/Cell/Icon does not.
        if (p.rfind(parent + "/", 0) == 0 && p.find('/', parent.size() + 1) == std::string::npos) out.push_back(e);
    }
    return out;
}

// Null if no entry has exactly this path. The pointer leads into dump, so it holds only while dump
// lives unchanged; Children and Blocks return copies instead. "ui" must be present, as operator[]
// cannot add a key to a const value.
const nlohmann::json* Entry(const nlohmann::json& dump, const std::string& path) {
    for (const auto& e : dump["ui"])
        if (e["path"] == path) return &e;
    return nullptr;
}

// Keeps the slot's direct children whose name begins with Block; the paths of the three slots
// contain no "/Block" themselves, so they cannot cause a match.
std::vector<nlohmann::json> Blocks(const nlohmann::json& dump, const std::string& slot) {
    std::vector<nlohmann::json> out;
    for (const auto& e : Children(dump, "Canvas/Stage/" + slot))
        if (std::string(e["path"]).find("/Block") != std::string::npos) out.push_back(e);
    return out;
}

// 180 frames are 3 seconds at 60 a second, enough for the blocks to come to rest. Positions in the
// dump are relative to the parent: the last cell reads 8 x 658 / 9 = 584.889 although the grid
// itself stands at -292.444.
TEST(PrototypeAcceptance, BlockPuzzleDumpsTheEightyOneCellsAndThreeBlocksInTheSlots) {
    TempDir dir;
    auto r = RunProgram(Match3Binary(), {"--headless", "--scene", "BlockPuzzle", "--frames", "180", "--seed", "7",
                                         "--data-dir", (dir / "data").string(), "--dump-state",
                                         (dir / "dump.json").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json dump = ReadJson(dir / "dump.json");
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["scene"], "BlockPuzzle");
    auto cells = Children(dump, "Canvas/Stage/Grid");
    ASSERT_EQ(cells.size(), 81u);
    EXPECT_NEAR(cells.back()["position"][0].get<double>(), 584.889, 1e-3);
    EXPECT_NEAR(cells.back()["position"][1].get<double>(), 584.889, 1e-3);
    const nlohmann::json* grid = Entry(dump, "Canvas/Stage/Grid");
    ASSERT_NE(grid, nullptr);
    EXPECT_NEAR((*grid)["position"][0].get<double>(), -292.444, 1e-3) << "the half-offset shift";
    for (const char* slot : {"LeftSlot", "MiddleSlot", "RightSlot"}) {
        auto blocks = Blocks(dump, slot);
        ASSERT_EQ(blocks.size(), 1u) << slot;
        EXPECT_NEAR(blocks[0]["position"][0].get<double>(), 0.0, 0.01) << slot << ": at rest in the slot";
        EXPECT_NEAR(blocks[0]["position"][1].get<double>(), 0.0, 0.01) << slot;
    }
    EXPECT_NE(Entry(dump, "Canvas/HomeButton"), nullptr);
}

// Three dumps surround one drag: before it, 0.1 s after it while the new block is still moving,
// and 1 s later when the checked blocks are at rest.
TEST(PrototypeAcceptance, AScriptDragsTheLeftBlockOntoTheMiddleSlot) {
    TempDir dir;
    auto file = [&](const char* name) { return (dir / name).string(); };
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // script before the program is started to read it.
    std::ofstream(dir / "script.txt") << "wait 2.5\n"
                                         "dump " << file("before.json") << "\n"
                                         "drag LeftSlot MiddleSlot\n"
                                         "wait 0.1\n"
                                         "dump " << file("entering.json") << "\n"
                                         "wait 1\n"
                                         "dump " << file("after.json") << "\n";
    auto r = RunProgram(Match3Binary(), {"--scene", "BlockPuzzle", "--script", file("script.txt"), "--seed", "7",
                                         "--data-dir", file("data")});
    ASSERT_EQ(r.status, 0) << r.output;
    nlohmann::json before = ReadJson(dir / "before.json"), entering = ReadJson(dir / "entering.json"),
                   after = ReadJson(dir / "after.json");
    ASSERT_EQ(Blocks(before, "LeftSlot").size(), 1u);
    // Cuts the slot's path off to leave the block's bare name, by which the same block is
    // recognised under its new parent.
    std::string leftName = std::string(Blocks(before, "LeftSlot")[0]["path"]).substr(std::string("Canvas/Stage/LeftSlot/").size());

    // The dragged block is the middle slot's, and a new one is on its way into the left slot.
    auto middle = Blocks(entering, "MiddleSlot");
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle[0]["path"], "Canvas/Stage/MiddleSlot/" + leftName);
    auto left = Blocks(entering, "LeftSlot");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_LT(left[0]["position"][0].get<double>(), -50.0) << "still coming in from the left";
    EXPECT_EQ(Blocks(entering, "RightSlot").size(), 2u) << "the middle block moved on to the right";

    auto settled = Blocks(after, "LeftSlot");
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_NEAR(settled[0]["position"][0].get<double>(), 0.0, 0.01);
    ASSERT_EQ(Blocks(after, "MiddleSlot").size(), 1u);
    EXPECT_NEAR(Blocks(after, "MiddleSlot")[0]["position"][0].get<double>(), 0.0, 0.01);
}

// Two different failures: a line with too few names ends with status 2 and its line number, while
// a well-formed line naming an object the scene lacks ends with status 3 and that name.
TEST(PrototypeAcceptance, ADragLineNeedsTwoObjectsThatExist) {
    TempDir dir;
    std::ofstream(dir / "bad.txt") << "drag LeftSlot\n";
    auto bad = RunProgram(Match3Binary(), {"--script", (dir / "bad.txt").string(), "--data-dir", (dir / "d").string()});
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("line 1"), std::string::npos) << bad.output;
    std::ofstream(dir / "missing.txt") << "drag LeftSlot Nowhere\n";
    auto missing = RunProgram(Match3Binary(), {"--scene", "BlockPuzzle", "--script", (dir / "missing.txt").string(),
                                               "--data-dir", (dir / "d").string()});
    EXPECT_EQ(missing.status, 3) << missing.output;
    EXPECT_NE(missing.output.find("Nowhere"), std::string::npos) << missing.output;
}

TEST(PrototypeAcceptance, FlappyBirdPinkPutsAPassedTileTwoWidthsAheadAndTheOtherOneWidthBehindIt) {
    // The tiles are 10.8 units wide and drift 1.5 units a second: the first passes x = -10.8 after
    // 7.2 s (frame 433) and jumps in the next frame.
    auto positions = [](long long frames) {
        TempDir dir;
        auto r = RunProgram(Match3Binary(), {"--headless", "--scene", "FlappyBirdPink", "--frames",
                                             std::to_string(frames), "--data-dir", (dir / "data").string(),
                                             "--dump-state", (dir / "dump.json").string()});
        EXPECT_EQ(r.status, 0) << r.output;
        nlohmann::json dump = ReadJson(dir / "dump.json");
        const nlohmann::json* one = Entry(dump, "Canvas/World/Background1");
        const nlohmann::json* two = Entry(dump, "Canvas/World/Background2");
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a pair. The 0.0 fallbacks below keep a missing tile from being dereferenced.
        EXPECT_TRUE(one && two);
        return std::pair<double, double>{one ? (*one)["position"][0].get<double>() : 0.0,
                                         two ? (*two)["position"][0].get<double>() : 0.0};
    };
    auto [beforeOne, beforeTwo] = positions(432);
    // 432 frames x 0.025 units = 10.8, so the first tile is at its limit and the second, one width
    // to its right, is at 0. The 0.03 allows one frame's drift.
    EXPECT_NEAR(beforeOne, -10.8, 0.03);
    EXPECT_NEAR(beforeTwo, 0.0, 0.03);
    auto [afterOne, afterTwo] = positions(436);
    // This comes to 10.7; the 0.06 leaves room for two frames' drift.
    EXPECT_NEAR(afterOne, -10.8 + 2 * 10.8 - 4 * 0.025, 0.06) << "two widths right of where it passed";
    EXPECT_NEAR(afterOne - afterTwo, 10.8, 1e-3) << "the other tile one width to its left";
}

}  // namespace

namespace {

TEST(PrototypeAcceptance, TheLauncherOpensEachPrototypeSceneAndItsHomeButtonComesBack) {
    const std::pair<const char*, const char*> scenes[] = {
        {"Block Puzzle", "Canvas/Stage/Grid"}, {"Bubble Shooter", "Canvas/World/Floor"},
        {"Flappy Bird Pink", "Canvas/World/Background1"}};
    for (auto [caption, object] : scenes) {
        TempDir dir;
        std::ofstream(dir / "script.txt") << "click " << caption << "\nwait 0.5\nexpect-active " << object
                                          << " 1\nclick HomeButton\nwait 0.5\ndump " << (dir / "dump.json").string()
                                          << "\n";
        auto r = RunProgram(Match3Binary(), {"--script", (dir / "script.txt").string(), "--data-dir",
                                             (dir / "data").string()});
        ASSERT_EQ(r.status, 0) << caption << ": " << r.output;
        // A missing dump reads as null, and ["scene"] on that gives null too, so the comparison
        // fails without a crash.
        EXPECT_EQ(ReadJson(dir / "dump.json")["scene"], "Home") << caption;
    }
}

}  // namespace
