/*
 * Checks how a Match3::MainGrid deals its board and how it answers whether a move is left. The
 * tests on the BoardTest fixture call Launch, with a seed where the deal matters, and read the
 * shared grid and prefs. The others build a fresh App::Runtime and go through LaunchCustom, which
 * registers a scene with a single board, loads it, steps one frame and returns the grid. The
 * colours are then read back by name and held against the dealing rules, or painted cell by cell
 * before the match functions are asked. A LogCapture has to exist before the launch whose messages
 * it is to hear.
 */
#include <set>
#include "app/runtime.hpp"

#include "match3/jewel_property.hpp"
#include "platform/engine/log.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/pref_keys.hpp"
#include "tests/match3/board_fixture.hpp"
#include "tests/support/move_oracle.hpp"

namespace {

using Generation = BoardTest;

TEST_F(Generation, TenByTenOn700UnitsLaysCellsAndJewelsOnSeventyUnitSteps) {
    Launch();
    EXPECT_FLOAT_EQ(grid->GetCellSize(), 70.0f);
    // The cell size is gridSize / columns = 700 / 10 = 70. Cell (0,0) lies at the board's own
    // origin, so the board moves back by half the distance between its first and last cell: -(10 -
    // 1) * 70 / 2 = -315 on both axes.
    EXPECT_EQ(grid->gameObject().rect.anchoredPosition, Vec2(-315, -315));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            GameObject* cell = grid->CellAt(r, c);
            GameObject* jewel = grid->JewelAt(r, c);
            ASSERT_TRUE(cell && jewel);
            EXPECT_EQ(cell->rect.anchoredPosition, Vec2(70.0f * c, 70.0f * r));
            EXPECT_EQ(cell->rect.size, Vec2(70, 70));
            EXPECT_EQ(jewel->rect.anchoredPosition, cell->rect.anchoredPosition);
            // A jewel takes 0.8 of its cell, 0.8 * 70 = 56, at the same position, which leaves a
            // rim where a press meets the cell and not the jewel.
            EXPECT_EQ(jewel->rect.size, Vec2(56, 56));
            EXPECT_EQ(jewel->tag, "jewel");
            // The tag is what tells the two kinds of object apart, as cells and jewels share one
            // parent.
            EXPECT_NE(cell->tag, "jewel");
        }
    EXPECT_TRUE(grid->CheckInvariants().empty());
    EXPECT_EQ(prefs.GetInt(Match3::PrefKeys::kScore), 0);
}

TEST_F(Generation, NoTwoTouchingJewelsShareAColourAndTheSeedDecidesTheBoard) {
    std::set<std::vector<std::vector<std::string>>> boards;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Launch(seed);
        auto b = grid->ColorNames();
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) {
                // Looking right and up from each cell visits every touching pair once, and the
                // bounds keep the last column and the top row from reading past the board.
                if (c + 1 < 10) {
                    EXPECT_NE(b[r][c], b[r][c + 1]) << seed << ": " << r << "," << c;
                }
                if (r + 1 < 10) {
                    EXPECT_NE(b[r][c], b[r + 1][c]) << seed << ": " << r << "," << c;
                }
            }
        boards.insert(b);
        Launch(seed);
        EXPECT_EQ(grid->ColorNames(), b) << "the same seed gives the same board";
    }
    // The boards of the 20 seeds must all differ, since a set would keep equal ones once.
    EXPECT_EQ(boards.size(), 20u);
}

// A scene with only a board, for other dimensions and template sets.
struct CustomBoard {
    // Callers fill this struct by position, so the order of the fields matters: {3, 4, 400, {"A",
    // "B"}} sets rows, columns, gridSize and easy, and the fields left out keep these defaults.
    int rows = 10, columns = 10;
    float gridSize = 700;
    std::vector<std::string> easy{"a", "b", "c"}, medium{"d", "e", "f"}, hard{"g", "h", "i"};
};

// Builds the scene from a copy of spec held by the scene's builder. The returned grid belongs to
// the engine, so the runtime behind it must outlive every use of the pointer.
Match3::MainGrid* LaunchCustom(Engine& engine, const CustomBoard& spec) {
    engine.RegisterScene("Custom", [spec](Engine& e) {
        GameObject& canvas = Scenes::MakeCanvas(e, "Canvas");
        GameObject& board = e.CreateObject("Board", &canvas);
        auto& g = board.AddComponent<Match3::MainGrid>();
        g.rows = spec.rows;
        g.columns = spec.columns;
        g.gridSize = spec.gridSize;
        g.cellPrefab = Prefab{"Cell", [](GameObject& o) { o.AddComponent<Image>(); }};
        auto set = [](const std::vector<std::string>& colors) {
            std::vector<Prefab> s;
            // Each prefab's builder copies its colour, because the grid keeps the prefab and makes
            // jewels from it after this loop has ended.
            for (const auto& c : colors)
                s.push_back(Prefab{"Jewel", [c](GameObject& o) {
                                       o.tag = "jewel";
                                       o.AddComponent<Image>();
                                       o.AddComponent<JewelProperty>().SetColor(c);
                                   }});
            return s;
        };
        g.jewelPrefabEasy = set(spec.easy);
        g.jewelPrefabMedium = set(spec.medium);
        g.jewelPrefabHard = set(spec.hard);
    });
    engine.LoadScene("Custom");
    // The frame runs before the grid is handed out, so that callers can read a dealt board
    // straight away.
    engine.Step(1.0 / 60);
    return engine.Find("Board")->GetComponent<Match3::MainGrid>();
}

TEST(CustomGeneration, DimensionsDecideCellSizeAndTheCentringOffset) {
    // Columns alone divide gridSize, and rows reuse the result. For 5x1 on 700 the cell is 700 / 1
    // = 700 and the vertical offset -(5 - 1) * 700 / 2 = -1400. For 4x6 on 600 the cell is 100 and
    // the offset (-5 * 100 / 2, -3 * 100 / 2) = (-250, -150).
    struct Case {
        int rows, columns;
        float gridSize;
        float cell;
        Vec2 offset;
    } cases[] = {
        {5, 1, 700, 700, {0, -1400}},      // one column: no horizontal move
        {1, 4, 400, 100, {-150, 0}},       // one row: no vertical move
        {4, 6, 600, 100, {-250, -150}},    // rows != columns: square cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns));
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        auto* g = LaunchCustom(engine, {c.rows, c.columns, c.gridSize});
        EXPECT_FLOAT_EQ(g->GetCellSize(), c.cell);
        EXPECT_EQ(g->gameObject().rect.anchoredPosition, c.offset);
        EXPECT_EQ(g->CellAt(c.rows - 1, c.columns - 1)->rect.anchoredPosition,
                  Vec2(c.cell * (c.columns - 1), c.cell * (c.rows - 1)));
        EXPECT_TRUE(g->CheckInvariants().empty()) << g->CheckInvariants();
    }
}

TEST(CustomGeneration, BadDimensionsOnlyLogAnError) {
    // One value is zero in each triple. A zero column count matters most, as it would be the
    // divisor of the cell size, so the grid must refuse it before laying out anything.
    for (auto [rows, columns, size] : {std::tuple{10, 0, 700.0f}, {0, 10, 700.0f}, {10, 10, 0.0f}}) {
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        LogCapture log;
        auto* g = LaunchCustom(engine, {rows, columns, size});
        EXPECT_TRUE(log.Contains("Grid dimensions not set properly", LogLevel::Error));
        EXPECT_EQ(g->CellAt(0, 0), nullptr);
        EXPECT_EQ(g->GetCellSize(), 0.0f);
    }
}

TEST(CustomGeneration, TheStoredDifficultyPicksTheSetAndOthersMeanEasy) {
    struct Case {
        int difficulty;
        std::set<std::string> colours;
    } cases[] = {{0, {"a", "b", "c"}}, {1, {"a", "b", "c"}}, {2, {"d", "e", "f"}},
                 {3, {"g", "h", "i"}}, {4, {"a", "b", "c"}}, {-1, {"a", "b", "c"}}};
    for (const Case& c : cases) {
        // The store is declared before the runtime, which holds a pointer to it, and is therefore
        // destroyed after it.
        PreferenceStore prefs;
        prefs.SetInt(Match3::PrefKeys::kDifficulty, c.difficulty);
        App::RuntimeConfig config;
        config.prefs = &prefs;
        App::Runtime runtime(config);
        Engine& engine = runtime.engine();
        auto* g = LaunchCustom(engine, {});
        std::set<std::string> seen;
        for (const auto& row : g->ColorNames()) seen.insert(row.begin(), row.end());
        // Equality asks for two things: no colour from another set, and each of the three colours
        // of the right set somewhere on the 100 cells.
        EXPECT_EQ(seen, c.colours) << "difficulty " << c.difficulty;
    }
}

TEST(CustomGeneration, TwoColoursMakeACheckerboardWithARandomCorner) {
    std::set<std::string> corners;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        App::RuntimeConfig config;
        config.seed = seed;
        App::Runtime runtime(config);
        Engine& engine = runtime.engine();
        CustomBoard spec;
        spec.easy = {"x", "y"};
        auto b = LaunchCustom(engine, spec)->ColorNames();
        // With two colours and no equal neighbours, the corner fixes every other cell: an even r +
        // c repeats the corner's colour and an odd one has the other.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c) EXPECT_EQ(b[r][c] == b[0][0], (r + c) % 2 == 0);
        corners.insert(b[0][0]);
    }
    // The corner is the one free choice left, so both colours must turn up there within the 12
    // seeds.
    EXPECT_EQ(corners.size(), 2u);
}

TEST(CustomGeneration, ASingleColourOrAnEmptySetEndsWithAnErrorInsteadOfHanging) {
    {
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        LogCapture log;
        CustomBoard spec;
        // One colour cannot keep neighbours different. The deal has to give up on that rule, log
        // the error and still fill each cell, where a search for a fitting colour would go on for
        // ever.
        spec.easy = {"only"};
        auto* g = LaunchCustom(engine, spec);
        EXPECT_GE(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.ContainsSubstring("at least two colours"));
        EXPECT_TRUE(g->CheckInvariants().empty()) << "the board is still full";
    }
    {
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        LogCapture log;
        CustomBoard spec;
        spec.easy = {};
        auto* g = LaunchCustom(engine, spec);
        EXPECT_TRUE(log.ContainsSubstring("template set of the current difficulty is empty"));
        EXPECT_EQ(g->JewelAt(0, 0), nullptr);
        EXPECT_FALSE(g->MatchAvailable());
        // The grid must also get through later frames with no jewels on it.
        engine.StepFrames(10);
    }
}

TEST(MatchTests, RunsPatternsAndDirections) {
    App::Runtime runtime;
    Engine& engine = runtime.engine();
    auto* g = LaunchCustom(engine, {3, 4, 400, {"A", "B", "C", "D"}});
    // Takes the rows as they look on screen, top row first, while row 0 of the grid is the bottom
    // one. With three rows, topFirst[2 - r] maps the last string to row 0.
    auto set = [&](std::vector<std::string> topFirst) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) g->SetJewelColor(r, c, std::string(1, topFirst[2 - r][c]));
    };
    set({"DDCD", "CDCA", "ABAC"});
    EXPECT_TRUE(g->HorizontalMatch(0, 1, "A")) << "A B A: the tested cell's own colour is not read";
    // Row 0 reads A B A C. The C at column 3 is alone and not adjacent to column 1, so it makes no
    // line there.
    EXPECT_FALSE(g->HorizontalMatch(0, 1, "C"));
    EXPECT_FALSE(g->HorizontalMatch(0, 1, "B"));
    EXPECT_TRUE(g->HorizontalMatch(2, 2, "D"));
    EXPECT_TRUE(g->VerticalMatch(0, 2, "C")) << "C above twice";
    EXPECT_FALSE(g->IsSwapable(1, 0, "D", "Left")) << "column 0 cannot move left";
    // The D is taken as moving from (1,2) to (2,2). Row 2 reads D D C D, so it would replace the C
    // between the Ds at columns 1 and 3.
    EXPECT_TRUE(g->IsSwapable(1, 2, "D", "Up")) << "U1: above-left and above-right";
    // An empty direction asks whether a move exists in any of the four, and Up is enough here.
    EXPECT_TRUE(g->IsSwapable(1, 2, "D", ""));
    // At (1,1) the D would have a C on its left, a D above and a B below, which makes no three.
    EXPECT_FALSE(g->IsSwapable(1, 2, "D", "Left"));
    EXPECT_FALSE(g->IsSwapable(1, 2, "nothing", ""));
    EXPECT_FALSE(g->HorizontalMatch(5, 1, "A")) << "off the board";
}

TEST(MatchTests, TheGameOverTestAgreesWithTheRulesOnManyBoards) {
    for (auto [rows, columns] : {std::pair{10, 10}, std::pair{12, 13}, std::pair{14, 15}, std::pair{3, 4}}) {
        App::Runtime runtime;
        Engine& engine = runtime.engine();
        auto* g = LaunchCustom(engine, {rows, columns, 700, {"a", "b"}});
        int withMove = 0, total = 0;
        for (int trial = 0; trial < 150; ++trial) {
            // The number of colours runs from 3 to 7. The share of random cells follows trial % 3
            // with thresholds 0, 2 and 4, so every third trial is pure stripes and has no move.
            int colours = 3 + trial % 5;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    // Mostly the no-move stripes, with a few random cells to make moves appear.
                    int k = engine.random().Range(0, 100) < (trial % 3) * 2 ? engine.random().Range(0, colours) : (r + c) % 3;
                    g->SetJewelColor(r, c, std::string(1, static_cast<char>('a' + k)));
                }
            // The expected answer comes from the test helper BoardHasMove working on the colour
            // names, and both grid functions must agree with it.
            bool expected = BoardHasMove(g->ColorNames());
            ASSERT_EQ(g->AnyMoveLeft(), expected) << rows << "x" << columns << " trial " << trial;
            ASSERT_EQ(g->MatchAvailable(), expected);
            withMove += expected;
            ++total;
        }
        // A function that gave one constant answer could agree on one-sided boards, so each board
        // size must have produced both kinds.
        EXPECT_GT(withMove, 0);
        EXPECT_LT(withMove, total) << "both answers were tried";
    }
}

}  // namespace

namespace {

TEST_F(Generation, EveryStartingBoardOffersAMoveOnEveryDifficulty) {
    // About one freshly dealt board in a hundred on Medium and Hard has no move; such a game could
    // never end. Each difficulty deals hundreds of boards here, so the re-deal is exercised.
    for (int difficulty : {1, 2, 3}) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        prefs.SetInt(Match3::PrefKeys::kDifficulty, difficulty);
        int redealt = 0;
        for (std::uint64_t seed = 1; seed <= 500; ++seed) {
            // A new capture for each seed makes redealt count boards, however many times one board
            // was dealt.
            LogCapture log;
            Launch(seed);
            auto b = grid->ColorNames();
            ASSERT_TRUE(BoardHasMove(b)) << "seed " << seed;
            if (log.ContainsSubstring("dealing it anew")) ++redealt;
            for (int r = 0; r < 10; ++r)
                for (int c = 0; c < 10; ++c) {
                    if (c + 1 < 10) {
                        ASSERT_NE(b[r][c], b[r][c + 1]) << seed;
                    }
                    if (r + 1 < 10) {
                        ASSERT_NE(b[r][c], b[r + 1][c]) << seed;
                    }
                }
            ASSERT_TRUE(grid->CheckInvariants().empty()) << grid->CheckInvariants();
            // The board's children must be exactly one full deal. Jewels of a rejected deal still
            // attached would push the count above 200.
            ASSERT_EQ(grid->gameObject().children().size(), 200u) << "100 cells and 100 jewels; dropped deals are gone";
        }
        // Without this check the test could pass with no board ever dealt twice. Easy is exempt,
        // as a second deal is not required there.
        if (difficulty > 1) {
            EXPECT_GT(redealt, 0);
        }
    }
}

}  // namespace
