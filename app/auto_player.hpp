#pragma once
// AutoPlayer: the built-in player of --autoplay. It plays through the normal input path, as a
// person would: presses "Play Jewels" on Home (and the home button on other screens), signs up
// through the login panel, presses a jewel and swipes it (mostly a move the board accepts, now and
// then one it refuses), watches the reward popup's videos to the end, and presses "Play again"
// after a game, until the K-th game-over panel has been shown. When nothing moves on for
// `patience` seconds of game time (time spent waiting for a request or a video aside) it gives up:
// it says why, and asks the engine to quit. It lives on a root object that survives scene loads.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/engine/vec2.hpp"

class Engine;
class VideoOverlay;

namespace Match3 {
class MainGrid;
}

namespace App {

class AutoPlayer : public Component {
public:
    struct GameResult {
        int score;
        int moves;
    };

    int games = 0;                  // stop after this many game-over panels; 0: never
    double secondsBetweenMoves = 0.45;
    double refusedMoveShare = 0.1;  // share of swipes that try a move the board refuses
    double patience = 60.0;         // seconds of game time without progress before giving up
    double freeHeartsAfter = 5.0;   // seconds into each game when the free-hearts button is pressed
    VideoOverlay* videos = nullptr; // the rewarded-video overlay: watched to the end, then closed

    void Awake() override;
    void Update() override;

    const std::vector<GameResult>& results() const { return results_; }
    int invariantViolations() const { return violations_; }
    int acceptedSwipes() const { return acceptedSwipes_; }
    /// Why the player gave up; empty while it makes progress.
    const std::string& failure() const { return failure_; }
    int videosWatched() const { return videosWatched_; }

private:
    enum class Gesture { None, Pressed, Moved };
    void BeginGesture(Vec2 from, Vec2 to);
    void StepGesture();
    bool TapButtonIn(const char* panel, const char* button);
    // Scene objects looked at every frame, found once per scene (searching the whole tree each
    // frame would cost more than the frame itself).
    GameObject* Cached(const char* name);
    GameObject* ShownChild(const char* name);
    void PlayMove(Match3::MainGrid& grid);
    // The steps of a frame, in the order Update tries them; a bool says the step took the frame.
    bool WatchVideo();
    void CheckBoard(Match3::MainGrid* grid);
    void SignUp(GameObject& login, Match3::MainGrid* grid);
    void GoToBoard();
    bool AnswerRewardPopup();
    bool AskForFreeHearts(GameObject& board, Match3::MainGrid& grid);
    void EndGame(GameObject& board, Match3::MainGrid& grid);
    /// Notes what the player is at now and whether that is progress; gives up after `patience`.
    bool CheckProgress(Match3::MainGrid* grid, bool waitingForNetwork);

    Gesture gesture_ = Gesture::None;
    Vec2 from_, to_;
    double nextMoveAt_ = 0.0;
    std::uint32_t countedBoard_ = 0;
    std::uint32_t registeredFor_ = 0;  // generation of the login panel the player signed up on
    double registerAt_ = 0.0;  // generation of the board whose game-over was counted
    int movesThisGame_ = 0;
    std::uint32_t heartsBoard_ = 0;    // generation of the board the free-hearts press was planned for
    double heartsAt_ = -1.0;           // when to press it (negative: pressed)
    bool videoCounted_ = false;
    int videosWatched_ = 0;
    int acceptedSwipes_ = 0;
    int violations_ = 0;
    bool checkPending_ = false;
    bool videoWatched_ = false;  // the shown reward popup's video was asked for
    std::vector<GameResult> results_;
    double lastProgressAt_ = 0.0;
    std::string progressMark_;  // scene, board, score and game count when progress was last seen
    std::string failure_;
    std::map<std::string, ObjectRef> found_;
};

/// Adds the player to the engine (a root object kept across scene loads).
AutoPlayer& AddAutoPlayer(Engine& engine, int games);

}  // namespace App
