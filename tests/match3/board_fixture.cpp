/*
 * Starts a board for a test and translates between letters and jewels and between cells and screen
 * pixels. SetUp only fills the preferences; Launch then builds an engine on them, loads the scene
 * and stores the grid, so a test can still change a preference in between. The helpers that read
 * the board or send input use that engine and grid and need Launch first. Press and Release queue
 * a mouse event and run one frame, so the event has been through a frame when they return.
 */
#include "tests/match3/board_fixture.hpp"

#include "match3/continue_game.hpp"
#include "app/runtime.hpp"

#include "tests/support/input_steps.hpp"
#include "platform/ui/input.hpp"
#include "scenes/scene_catalog.hpp"
#include "shell/pref_keys.hpp"

namespace {
const char* ColorOf(char letter) {
    switch (letter) {
        case 'R': return "red";
        case 'O': return "orange";
        case 'Y': return "yellow";
        case 'G': return "green";
        case 'B': return "blue";
        case 'P': return "purple";
        case 'W': return "white";
        case 'K': return "pink";
        case 'T': return "teal";
    }
    // An unknown letter fails the test but still returns a valid colour, so the caller can go on.
    ADD_FAILURE() << "unknown colour letter " << letter;
    return "red";
}
}  // namespace

void BoardTest::SetUp() {
    using namespace Match3::PrefKeys;
    // Past the first run, signed in: the board is not covered by the login panel.
    prefs.SetInt(kGlobalSettingsFinished, 1);
    prefs.SetInt(kMatch3SettingsFinished, 1);
    prefs.SetInt(kInitialScoringFinished, 1);
    prefs.SetInt(kLoggedIn, 1);
    prefs.SetInt(kSound, 1);
    prefs.SetInt(kMusic, 0);
    prefs.SetInt(kDifficulty, 1);
}

void BoardTest::Launch(std::uint64_t seed, bool resume) {
    App::RuntimeConfig config;
    config.seed = seed;
    config.prefs = &prefs;
    config.audio = &audio;
    engine.reset();  // the old scene ends before the new engine starts
    // The recorder outlives the engine, so the events of an earlier launch are dropped and counts
    // start at zero.
    audio.ClearEvents();
    engine.Make(config);
    Scenes::RegisterAll(*engine);
    // Has to exist before the scene loads and is kept through the load, so that the new scene can
    // find it.
    if (resume) engine->DontDestroyOnLoad(&engine->CreateObject(Match3::ContinueGame::kResumeMarker));
    engine->LoadScene("Match3");
    Step();
    grid = engine->Find("Board")->GetComponent<Match3::MainGrid>();
    ASSERT_NE(grid, nullptr);
}

void BoardTest::Fill(const std::vector<std::string>& topFirst) {
    ASSERT_EQ(static_cast<int>(topFirst.size()), grid->rows);
    for (int r = 0; r < grid->rows; ++r) {
        const std::string& line = topFirst[static_cast<std::size_t>(grid->rows - 1 - r)];
        ASSERT_EQ(static_cast<int>(line.size()), grid->columns);
        for (int c = 0; c < grid->columns; ++c) grid->SetJewelColor(r, c, ColorOf(line[static_cast<std::size_t>(c)]));
    }
}

std::vector<std::string> BoardTest::NoMoveBoard() {
    std::vector<std::string> b(10, std::string(10, 'R'));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) Put(b, r, c, "RGB"[(r + c) % 3]);
    return b;
}

std::vector<std::string> BoardTest::OneMove() {
    auto b = NoMoveBoard();
    Put(b, 3, 4, 'Y');
    Put(b, 4, 3, 'Y');
    Put(b, 4, 5, 'Y');
    return b;
}

void BoardTest::Put(std::vector<std::string>& board, int row, int column, char letter) {
    board[board.size() - 1 - static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = letter;
}

// Gives '.' for an empty cell and '?' for a colour that has no letter.
char BoardTest::Letter(int row, int column) const {
    GameObject* j = grid->JewelAt(row, column);
    if (!j) return '.';
    const std::string& c = j->GetComponent<JewelProperty>()->color();
    for (char l : std::string("ROYGBPWKT"))
        if (c == ColorOf(l)) return l;
    return '?';
}

std::string BoardTest::Column(int column) const {
    std::string s;
    for (int r = 0; r < grid->rows; ++r) s += Letter(r, column);
    return s;
}

// The cell must hold a jewel, because the result of JewelAt is dereferenced.
Vec2 BoardTest::JewelPixel(int row, int column) const { return Headless::ScreenCentre(*grid->JewelAt(row, column)); }

void BoardTest::Press(Vec2 px) {
    engine->input().QueueMouseButton(0, true, px);
    Step();
}

void BoardTest::Release(Vec2 px) {
    engine->input().QueueMouseButton(0, false, px);
    Step();
}

void BoardTest::Swipe(int row, int column, Vec2 delta) {
    Vec2 from = JewelPixel(row, column);
    Press(from);
    engine->input().QueueMouseMove(from + delta * 0.5f);
    Step();
    Release(from + delta);
}

int BoardTest::CountRoots(const std::string& name) const {
    int n = 0;
    for (GameObject* r : engine->roots()) n += r->name == name;
    return n;
}

int BoardTest::CountOnBoard(const std::string& name) const {
    int n = 0;
    // Children already marked for destruction can still be in the list and are not counted.
    for (GameObject* o : grid->gameObject().children()) n += o->name == name && !o->pendingDestroy();
    return n;
}
