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
    float nudgeDistance = 0.2f;  // how far a refused move leans the jewel, in cells
    double nudgeSeconds = 0.15;  // there and back

    // --- operations ---
    void Start() override;
    void Update() override { DetectSwipe(); }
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
};

}  // namespace Match3
