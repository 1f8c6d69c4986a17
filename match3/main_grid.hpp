#pragma once
// Match3::MainGrid: the match-3 board on the board object. It lays out the cells, fills the board
// without touching equal colours, turns swipes into moves, clears the one line a move makes,
// refills the columns, scores by difficulty and ends the game when no move is left.
// The rules on colours alone (line tests, move patterns, the search for a move, swipe classes)
// are BoardRules'; this component keeps the scene objects in step with them.
// Board coordinates are [row, column] with row 0 at the bottom. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "match3/board_rules.hpp"
#include "platform/ui/color.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/routine.hpp"
#include "platform/ui/pointer_events.hpp"
#include "platform/ui/widgets.hpp"

class JewelProperty;

namespace Match3 {

class MainGrid : public Component, public PointerDownHandler {
public:
    /// The eight swipe axes; the diagonals are not normalised (length √2).
    struct GetCardinalDirections {
        static constexpr Vec2 Up{0, 1};
        static constexpr Vec2 Down{0, -1};
        static constexpr Vec2 Right{1, 0};
        static constexpr Vec2 Left{-1, 0};
        static constexpr Vec2 UpRight{1, 1};
        static constexpr Vec2 UpLeft{-1, 1};
        static constexpr Vec2 DownRight{1, -1};
        static constexpr Vec2 DownLeft{-1, -1};
    };

    // --- fields, in their declared order (scene data is public) ---
    int columns = 10;
    int rows = 10;
    float gridSize = 700.0f;
    Prefab cellPrefab;
private:
    std::vector<ObjectRef> cells;   // [row * columns + column]; fixed after GenerateGrid
    std::vector<ObjectRef> jewels;  // [row * columns + column]; the jewel in each cell
public:
    Ref<Text> scoreText;
    Ref<Text> bestScoreText;
private:
    int score = 0;
    int displayScore = 0;
public:
    int minRewardPopupOpenerPoint = 250;
private:
    int rewardPopupOpenerPoint = 0;
public:
    ObjectRef rewardPopupUI;
    Ref<Text> diamondPointText;
private:
    bool gameOver = false;
    bool gameOverPopupShown = false;
public:
    ObjectRef gameOverUI;
private:
    float posX = 0.0f;
    float posY = 0.0f;
    float cellSize = 0.0f;
public:
    std::vector<Prefab> jewelPrefabEasy;
    std::vector<Prefab> jewelPrefabMedium;
    std::vector<Prefab> jewelPrefabHard;
    float MinSwipeLength = 5.0f;
private:
    Vec2 _firstPressPos{};
    Vec2 _secondPressPos{};
    Vec2 _currentSwipe{};
    ObjectRef clickedObj;
public:
    Prefab pe;
    ObjectRef noMoreMatchesUI;
    float nudgeDistance = 0.3f;  // how far a refused move shakes the jewel, in cells
    double nudgeSeconds = 0.3;   // the whole shake
    Color refusedTint = Color::Rgb(0xFF6A6A);  // a refused jewel's tint, for refusedSeconds
    double refusedSeconds = 0.4;
    ObjectRef hintUI;            // the hint (a MoveHint), shown after hintSeconds without a touch
    double hintSeconds = 5.0;
    ObjectRef selectionUI;       // the ring on the jewel pressed, or tapped to be swapped
    float pressedJewelScale = 1.15f;
    ObjectRef newBestUI;         // shown on the game-over panel when this game set the best score

    // --- operations ---
    void Start() override;
    void Update() override;
    void OnPointerDown(const PointerEventData& e) override;

    void GenerateGrid();
    float GetCellSize() const { return cellSize; }
    void SetCellSize(float number) { cellSize = number; }
    void SetupJewels();
    GameObject* GetNonSimilarJewel(GameObject* jewel, GameObject* adjacentCellLeft, GameObject* adjacentCellDown,
                                   int row, int column, const std::string& cellComparePosition);
    void DetectSwipe();
    void CheckMatch(const std::string& swipeDirection);
    bool InsideBoard(int row, int column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
    void SwapAndDestroy(GameObject* jewel, GameObject* secondJewel);
    int GetScoreByDifficulty(int scoreValue) const;

    // --- read access for the screens, tools and tests ---
    int Score() const { return score; }
    int DisplayScore() const { return displayScore; }
    bool IsGameOver() const { return gameOver; }
    bool IsGameOverPopupShown() const { return gameOverPopupShown; }
    int RewardPopupOpenerPoint() const { return rewardPopupOpenerPoint; }
    GameObject* JewelAt(int row, int column) const;
    GameObject* CellAt(int row, int column) const;
    ObjectRef ClickedObject() const { return clickedObj; }
    /// Colour names, board[row][column]; "" for an empty cell.
    std::vector<std::vector<std::string>> ColorNames() const;
    /// Gives the jewel in a cell another colour (tests and tools that set up a board).
    void SetJewelColor(int row, int column, const std::string& color);
    /// Whether CheckMatch would accept this move of the jewel in (row, column), without making it.
    bool WouldAccept(int row, int column, const std::string& swipeDirection) const;
    /// Whether a standing line or a move is left (the game-over test), without writing the log.
    bool AnyMoveLeft() const;
    /// Empty when every cell holds a live jewel whose record names that cell; else what is wrong.
    std::string CheckInvariants() const;
    /// Called by a JewelProperty whose colour changed.
    void OnJewelColorChanged(const JewelProperty& jewel);

    // The pure tests on the board (also used by the game-over check).
    bool HorizontalMatch(int row, int column, const std::string& color) const;
    bool VerticalMatch(int row, int column, const std::string& color) const;
    bool IsSwapable(int row, int column, const std::string& color, const std::string& swipeDirection = "") const;
    bool MatchAvailable() const;
    /// The moves of the search that MatchAvailable runs, one per cell, row 0 first.
    std::vector<BoardMove> AvailableMoves() const { return rules_.Moves(); }
    bool IsHintShown() const;
    /// The jewel tapped once and waiting for a neighbour to be tapped, or nullptr.
    GameObject* SelectedJewel() const { return selectedJewel_.Get(); }
    /// The score the best score stood at when this game began (for "New best!").
    int BestBeforeGame() const { return bestBefore_; }

private:
    const std::vector<Prefab>& GetJewelPrefab() const;
    GameObject* NewJewel(const std::vector<Prefab>& set);
    /// Deals the board anew while it offers no move (bounded; a board too small for moves keeps its last deal).
    void RegenerateWithoutMove();
    Routine ProcessMatching(ObjectRef jewel, bool isLastItem);
    bool ParticleEffectForJewelDestroy(int row, int column);
    bool GetNewJewelBlock(int row, int column);
    /// The refused-move feedback: the jewel leans one way (a direction index) and slides back to its cell.
    void Nudge(GameObject& jewel, int direction);
    Routine TintRefused(ObjectRef jewel);
    /// The move of the jewel `pressed` in `direction` (0..3): accepted and made, or refused and shown.
    void MoveJewel(GameObject* pressed, int direction);
    /// Whether `o` is a jewel on the board that no clearing has taken yet.
    bool IsLiveJewel(GameObject* o) const;
    // Touch feedback: the press, its end, and a tap (a press and release without a swipe).
    void OnPress();
    void EndPress();
    void Tap();
    void Highlight(GameObject* jewel, bool on);
    void ClearSelection();
    void FollowSelection();
    void ShowHint();
    void HideHint();
    // The game in progress, kept in the preference store after every move.
    bool Resume();
    void SaveGame();
    Routine ShowGameOver();
    void DoScore(int points);
    // The choco-bean accrual (main_grid_rewards.cpp): fills the reward counter and opens the popup.
    void AccrueChocoBeans(int points);
    Routine OpenRewardPopup();
    void DisplayBestScore();
    Routine ScoreUpdater();

    // The rules keep the jewels' colour ids; these are their answers under the board's own names.
    int Index(int row, int column) const { return row * columns + column; }
    void PutJewel(int row, int column, GameObject* jewel);
    void SetCachedColor(int row, int column, std::uint16_t color);
    std::uint16_t ColorAt(int row, int column) const { return rules_.ColorAt(row, column); }
    bool AcceptsId(int row, int column, int direction) const { return rules_.Accepts(row, column, direction); }
    bool FindMove(std::string* how) const { return rules_.FindMove(how); }

    BoardRules rules_;  // the colour of every cell, as ids
    double idleSince_ = 0.0;       // game time of the last press or move
    bool boardPressSeen_ = false;  // OnPointerDown ran for the press of this frame
    bool pressOnBoard_ = false;    // the press being held began on the board
    ObjectRef pressedJewel_;       // highlighted while the finger is down
    ObjectRef selectedJewel_;      // tapped, waiting for its neighbour
    int bestBefore_ = 0;
};

}  // namespace Match3
