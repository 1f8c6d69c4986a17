#include "app/auto_player.hpp"

#include <cstdio>
#include <map>
#include <string>

#include "match3/main_grid.hpp"
#include "platform/ads/video_overlay.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/headless/headless_input.hpp"
#include "platform/ui/input.hpp"

namespace App {

namespace {
const char* const kDirections[4] = {"Up", "Down", "Left", "Right"};
const Vec2 kDirectionVectors[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};


}  // namespace

GameObject* AutoPlayer::Cached(const char* name) {
    ObjectRef& ref = found_[name];
    if (GameObject* o = ref.Get()) return o;
    GameObject* o = gameObject().engine().Find(name);
    ref = o ? o->ref() : ObjectRef{};
    return o;
}

GameObject* AutoPlayer::ShownChild(const char* name) {
    GameObject* o = Cached(name);
    return o && o->activeInHierarchy() ? o : nullptr;
}

AutoPlayer& AddAutoPlayer(Engine& engine, int games) {
    GameObject& o = engine.CreateObject("AutoPlayer");
    engine.DontDestroyOnLoad(&o);
    auto& p = o.AddComponent<AutoPlayer>();
    p.games = games;
    return p;
}

void AutoPlayer::Awake() { nextMoveAt_ = 0.5; }

void AutoPlayer::BeginGesture(Vec2 from, Vec2 to) {
    from_ = from;
    to_ = to;
    gameObject().engine().input().QueueMouseButton(0, true, from);
    gesture_ = Gesture::Pressed;
}

void AutoPlayer::StepGesture() {
    Input& in = gameObject().engine().input();
    if (gesture_ == Gesture::Pressed && !(from_ == to_)) {
        in.QueueMouseMove(Lerp(from_, to_, 0.5f));
        gesture_ = Gesture::Moved;
        return;
    }
    in.QueueMouseButton(0, false, to_);
    gesture_ = Gesture::None;
}

bool AutoPlayer::TapButtonIn(const char* panel, const char* button) {
    GameObject* p = ShownChild(panel);
    GameObject* b = p ? p->FindDescendant(button) : nullptr;
    if (!b || !b->activeInHierarchy()) return false;
    Vec2 at = Headless::ScreenCentre(*b);
    BeginGesture(at, at);
    return true;
}

void AutoPlayer::Update() {
    if (gesture_ != Gesture::None) return StepGesture();
    if (WatchVideo()) return;
    GameObject* boardObject = Cached("Board");
    auto* grid = boardObject ? boardObject->GetComponent<Match3::MainGrid>() : nullptr;
    CheckBoard(grid);
    if (GameObject* login = ShownChild("LoginPanel")) return SignUp(*login, grid);
    if (!grid) return GoToBoard();
    // A request or a video is running: wait for it, as a player would.
    if (ShownChild("BusyPanel")) {
        CheckProgress(grid, true);
        return;
    }
    if (!CheckProgress(grid, false)) return;
    if (AnswerRewardPopup()) return;
    if (AskForFreeHearts(*boardObject, *grid)) return;
    if (grid->IsGameOverPopupShown()) return EndGame(*boardObject, *grid);
    if (grid->IsGameOver() || gameObject().engine().time().time < nextMoveAt_) return;
    PlayMove(*grid);
}

bool AutoPlayer::WatchVideo() {
    // A rewarded video covers the screen: watch it to the end, then press its close control.
    if (!videos || !videos->Busy()) {
        videoCounted_ = false;
        return false;
    }
    if (!videos->Ended()) return true;
    if (!videoCounted_) {
        videoCounted_ = true;
        ++videosWatched_;
        std::printf("video %d: watched to the end\n", videosWatched_);
        std::fflush(stdout);
    }
    if (GameObject* close = videos->CloseControl()) {
        Vec2 at = Headless::ScreenCentre(*close);
        BeginGesture(at, at);
    }
    return true;
}

void AutoPlayer::CheckBoard(Match3::MainGrid* grid) {
    // Every accepted swipe must leave a full board whose records name their cells.
    if (!checkPending_ || !grid) return;
    checkPending_ = false;
    std::string problem = grid->CheckInvariants();
    if (!problem.empty()) {
        ++violations_;
        Log::Error("autoplay: board invariant broken after a move: " + problem);
    }
}

void AutoPlayer::SignUp(GameObject& login, Match3::MainGrid* grid) {
    // Sign up through the login panel's prefilled fields once per board; if that does not
    // succeed (no server), go on without an account.
    Engine& e = gameObject().engine();
    if (registeredFor_ != login.ref().generation) {
        registeredFor_ = login.ref().generation;
        registerAt_ = e.time().time;
        if (TapButtonIn("LoginPanel", "RegisterButton")) return;
    }
    // Headless, game time runs far ahead of the network: wait for the answer, not the clock.
    if (ShownChild("BusyPanel")) {
        CheckProgress(grid, true);
        return;
    }
    if (!CheckProgress(grid, false)) return;
    if (e.time().time - registerAt_ > 8.0) TapButtonIn("LoginPanel", "CloseButton");
}

void AutoPlayer::GoToBoard() {
    if (!CheckProgress(nullptr, false)) return;
    // Not on the board: "Play Jewels" on Home, the home button anywhere else.
    if (GameObject* play = ShownChild("Match3")) {
        Vec2 at = Headless::ScreenCentre(*play);
        BeginGesture(at, at);
    } else if (GameObject* home = ShownChild("HomeButton")) {
        Vec2 at = Headless::ScreenCentre(*home);
        BeginGesture(at, at);
    }
}

bool AutoPlayer::AnswerRewardPopup() {
    // The reward popup: watch its video to the end; if the popup is still open afterwards (the
    // credit failed, the beans stay unsent), close it and play on.
    if (!ShownChild("RewardPopup")) {
        videoWatched_ = false;
        return false;
    }
    const char* button = videoWatched_ ? "CloseButton" : "WatchVideoButton";
    videoWatched_ = !videoWatched_;
    return TapButtonIn("RewardPopup", button);
}

bool AutoPlayer::AskForFreeHearts(GameObject& board, Match3::MainGrid& grid) {
    // Once a game, a little into it, ask for free hearts.
    double now = gameObject().engine().time().time;
    if (heartsBoard_ != board.ref().generation) {
        heartsBoard_ = board.ref().generation;
        heartsAt_ = now + freeHeartsAfter;
    }
    if (heartsAt_ < 0 || now < heartsAt_ || grid.IsGameOverPopupShown()) return false;
    heartsAt_ = -1.0;
    GameObject* b = ShownChild("FreeHeartsButton");
    if (!b) return false;
    Vec2 at = Headless::ScreenCentre(*b);
    BeginGesture(at, at);
    return true;
}

void AutoPlayer::EndGame(GameObject& board, Match3::MainGrid& grid) {
    if (countedBoard_ != board.ref().generation) {
        countedBoard_ = board.ref().generation;
        results_.push_back({grid.Score(), movesThisGame_});
        std::printf("game %zu: score %d, moves %d\n", results_.size(), grid.Score(), movesThisGame_);
        std::fflush(stdout);
        movesThisGame_ = 0;
        if (games > 0 && static_cast<int>(results_.size()) >= games) {
            gameObject().engine().Quit();
            return;
        }
    }
    TapButtonIn("GameOverPanel", "ReplayButton");
}

bool AutoPlayer::CheckProgress(Match3::MainGrid* grid, bool waitingForNetwork) {
    if (!failure_.empty()) return false;
    Engine& e = gameObject().engine();
    double now = e.time().time;
    GameObject* board = grid ? &grid->gameObject() : nullptr;
    // Progress: another scene or board, a higher score, one more game counted.
    std::string mark = e.sceneName() + "/" + std::to_string(board ? board->ref().generation : 0) + "/" +
                       std::to_string(grid ? grid->Score() : 0) + "/" + std::to_string(results_.size());
    if (mark != progressMark_ || waitingForNetwork) {
        progressMark_ = std::move(mark);
        lastProgressAt_ = now;
        return true;
    }
    if (now - lastProgressAt_ < patience) return true;
    std::string why;
    if (!grid)
        why = "the scene \"" + e.sceneName() + "\" has no board and no \"Play Jewels\" or home button to press";
    else if (ShownChild("LoginPanel"))
        why = "the login panel stays open";
    else if (grid->IsGameOverPopupShown())
        why = "\"Play again\" on the game-over panel starts no new game";
    else if (grid->IsGameOver())
        why = "the game is over but its game-over panel never appears";
    else
        why = "the board takes none of the moves it offers, and the game is not over";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", patience);
    failure_ = "autoplay: no progress for " + std::string(seconds) + " s of game time: " + why;
    Log::Error(failure_);
    e.Quit();
    return false;
}

void AutoPlayer::PlayMove(Match3::MainGrid& grid) {
    Engine& e = gameObject().engine();
    struct Move {
        int row, column, direction;
    };
    // The moves are the ones the game-over test and the hint find (one per cell); the refused
    // ones, tried now and then, are every swipe the board would not take.
    std::vector<Move> accepted, refused;
    for (const Match3::BoardMove& m : grid.AvailableMoves()) accepted.push_back({m.row, m.column, m.direction});
    if (e.random().Range(0.0f, 1.0f) < refusedMoveShare || accepted.empty())
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c)
                for (int d = 0; d < 4; ++d) {
                    int r2 = r + (d == 0 ? 1 : d == 1 ? -1 : 0), c2 = c + (d == 2 ? -1 : d == 3 ? 1 : 0);
                    if (grid.InsideBoard(r2, c2) && !grid.WouldAccept(r, c, kDirections[d])) refused.push_back({r, c, d});
                }
    bool tryRefused = !refused.empty();
    const std::vector<Move>& pool = tryRefused ? refused : accepted;
    if (pool.empty()) return;
    const Move m = pool[static_cast<std::size_t>(e.random().Range(0, static_cast<int>(pool.size())))];
    GameObject* jewel = grid.JewelAt(m.row, m.column);
    if (!jewel) return;
    Vec2 from = Headless::ScreenCentre(*jewel);
    float reach = grid.GetCellSize() * jewel->WorldScale().x * e.canvasScale() * 0.8f;
    BeginGesture(from, from + kDirectionVectors[m.direction] * reach);
    nextMoveAt_ = e.time().time + secondsBetweenMoves;
    if (!tryRefused) {
        ++movesThisGame_;
        ++acceptedSwipes_;
        checkPending_ = true;
    }
}

}  // namespace App
