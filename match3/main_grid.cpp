/*
 * Runs the jewel board: it builds the cells, deals or resumes the jewels, turns pointer input into
 * moves, and clears, refills and scores. The array jewels holds the objects and rules_ holds their
 * colours as ids; PutJewel writes both, and the match tests read only rules_. A swipe goes from
 * DetectSwipe through CheckMatch to MoveJewel, which swaps two jewels and has SwapAndDestroy start
 * one ProcessMatching routine for each jewel of the line. The last of these routines looks for a
 * remaining move and either saves the game or starts ShowGameOver.
 */
#include "match3/main_grid.hpp"

#include <string>

#include "match3/jewel_property.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/ui/input.hpp"
#include "shell/audio_manager.hpp"
#include "shell/pref_keys.hpp"

namespace Match3 {

namespace {

constexpr int kMaxRepicks = 256;  // far beyond any set with two usable colours (see GetNonSimilarJewel)
constexpr int kMaxStartingBoards = 64;  // about 1 board in 100 has no move; 64 in a row never happen on 10 x 10

JewelProperty* Prop(GameObject* o) { return o ? o->GetComponent<JewelProperty>() : nullptr; }

void Debug(const std::string& line) { Log::Info(line); }
// Callers test this first so that the message strings are not built when nothing would be logged.
bool DebugOn() { return Log::Enabled(LogLevel::Info); }

}  // namespace

// --- scene start and generation ------------------------------------------------------------

void MainGrid::Start() {
    // A zero or negative dimension gives empty arrays, which JewelAt and CellAt answer with null.
    int n = rows > 0 && columns > 0 ? rows * columns : 0;
    cells.assign(static_cast<std::size_t>(n), ObjectRef{});
    jewels.assign(static_cast<std::size_t>(n), ObjectRef{});
    rules_.Reset(rows, columns);

    // Must run before any jewel is placed, because it computes cellSize, from which jewel sizes
    // and positions are derived.
    GenerateGrid();
    PreferenceStore& prefs = gameObject().engine().prefs();
    idleSince_ = gameObject().engine().time().time;
    if (!Resume()) {
        SetupJewels();
        RegenerateWithoutMove();
        prefs.SetInt(PrefKeys::kScore, 0);
        // Read before any points are scored: DoScore raises the stored best during play, and
        // ShowGameOver needs the old value to tell a new record.
        bestBefore_ = prefs.GetInt(PrefKeys::kBestScore);
    }
    DisplayBestScore();
    StartRoutine(ScoreUpdater());
    if (prefs.GetInt(PrefKeys::kMusic) == 1 && AudioManager::instance) AudioManager::instance->Play("bg_music");
}

void MainGrid::GenerateGrid() {
    // Written as a negated comparison so that a NaN gridSize is refused along with zero and
    // negative ones.
    if (!(gridSize > 0.0f) || columns < 1 || rows < 1) {
        Log::Error("Grid dimensions not set properly");
        return;
    }
    // Only the columns share out gridSize; cells are square, so a board with more rows than
    // columns stands taller than gridSize.
    cellSize = gridSize / static_cast<float>(columns);
    Engine& engine = gameObject().engine();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            GameObject* cell = engine.Instantiate(cellPrefab, &gameObject());
            if (!cell) continue;
            cell->rect.size = {cellSize, cellSize};
            posX = cellSize * static_cast<float>(column);
            posY = cellSize * static_cast<float>(row);
            cell->rect.anchoredPosition = {posX, posY};
            cells[static_cast<std::size_t>(Index(row, column))] = cell->ref();
        }
    }
    // Position of the last cell, from which the board is shifted by half to centre it on its old
    // anchor. With 10 columns and a cellSize of 1, posX is 9 and the board moves 4.5 to the left.
    posX = static_cast<float>(columns - 1) * cellSize;
    posY = static_cast<float>(rows - 1) * cellSize;
    Vec2 offset{posX > 0.0f ? -0.5f * posX : 0.0f, posY > 0.0f ? -0.5f * posY : 0.0f};
    gameObject().rect.anchoredPosition += offset;
}

const std::vector<Prefab>& MainGrid::GetJewelPrefab() const {
    int difficulty = gameObject().engine().prefs().GetInt(PrefKeys::kDifficulty);
    if (difficulty == 3) return jewelPrefabHard;
    if (difficulty == 2) return jewelPrefabMedium;
    // Every stored value other than 2 and 3, an unset preference included, plays with the easy
    // set.
    return jewelPrefabEasy;
}

GameObject* MainGrid::NewJewel(const std::vector<Prefab>& set) {
    if (set.empty()) {
        Log::Error("The jewel template set of the current difficulty is empty; give it templates of at least two colours");
        return nullptr;
    }
    Engine& engine = gameObject().engine();
    int index = engine.random().Range(0, static_cast<int>(set.size()));
    return engine.Instantiate(set[static_cast<std::size_t>(index)], &gameObject());
}

// Fills row by row from the bottom, so the left and lower neighbours of a cell are already in
// place when it is compared with them. As no jewel may equal either of the two, a fresh board has
// no two equal neighbours and therefore no line of three, unless GetNonSimilarJewel gives up. Cell
// (0, 0) has nothing to compare with and keeps its first pick.
void MainGrid::SetupJewels() {
    if (rows < 1) return;
    const float side = cellSize + cellSize * -0.2f;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            GameObject* jewel = NewJewel(GetJewelPrefab());
            if (!jewel) continue;
            if (row == 0 && column >= 1)
                jewel = GetNonSimilarJewel(jewel, JewelAt(0, column - 1), nullptr, row, column, "LEFT");
            else if (row >= 1 && column == 0)
                jewel = GetNonSimilarJewel(jewel, nullptr, JewelAt(row - 1, 0), row, column, "DOWN");
            else if (row >= 1 && column >= 1)
                jewel = GetNonSimilarJewel(jewel, JewelAt(row, column - 1), JewelAt(row - 1, column), row, column, "");
            if (!jewel) continue;
            jewel->rect.size = {side, side};
            posX = cellSize * static_cast<float>(column);
            posY = cellSize * static_cast<float>(row);
            jewel->rect.anchoredPosition = {posX, posY};
            if (JewelProperty* p = Prop(jewel)) {
                p->setRow(row);
                p->setColumn(column);
            }
            // Stored at once, because the next cell to the right and the one above read it through
            // JewelAt.
            PutJewel(row, column, jewel);
        }
    }
}

void MainGrid::RegenerateWithoutMove() {
    // A starting board without a move could never end: every swipe would be refused and no
    // clearing would ever run the game-over test. Such a board is dealt anew, by the same rules,
    // before the first frame is drawn.
    if (jewels.empty()) return;
    // The count starts at 1 for the board already dealt, so at most 63 more are dealt to make 64
    // in total.
    for (int board = 1; board < kMaxStartingBoards && !AnyMoveLeft(); ++board) {
        if (DebugOn()) Debug("The starting board has no move; dealing it anew");
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                gameObject().engine().Destroy(JewelAt(row, column));
                // Emptied here because SetupJewels skips a cell when no jewel could be made, which
                // would otherwise leave the destroyed one in the slot.
                PutJewel(row, column, nullptr);
            }
        SetupJewels();
    }
    if (!AnyMoveLeft())
        Log::Warning("No starting board with a move came up after " + std::to_string(kMaxStartingBoards) +
                     " tries; the board or its template sets are too small for moves");
}

GameObject* MainGrid::GetNonSimilarJewel(GameObject* jewel, GameObject* adjacentCellLeft,
                                         GameObject* adjacentCellDown, int row, int column,
                                         const std::string& cellComparePosition) {
    // Written as a loop. The re-pick is bounded: a set without a colour other than the compared
    // neighbours' (a single-colour set) would otherwise never end. Any set of two or more colours
    // that can finish the board finds one long before the bound.
    JewelProperty* left = Prop(adjacentCellLeft);
    JewelProperty* down = Prop(adjacentCellDown);
    // Attempt 0 tests the jewel passed in; each later attempt tests a re-pick. After 256 re-picks
    // the last jewel is returned although it still matches a neighbour, so the cell is filled
    // rather than left empty.
    for (int attempt = 0;; ++attempt) {
        JewelProperty* p = Prop(jewel);
        // Without a JewelProperty there is no colour to compare, so the object is accepted as it
        // is; a null jewel also ends here.
        if (!p) return jewel;
        bool replace;
        if (cellComparePosition == "LEFT")
            replace = left && p->color() == left->color();
        else if (cellComparePosition == "DOWN")
            replace = down && p->color() == down->color();
        else
            replace = (left && p->color() == left->color()) || (down && p->color() == down->color());
        if (!replace) return jewel;
        if (attempt == kMaxRepicks) {
            Log::Error("No jewel of another colour than its neighbours came up for cell (" + std::to_string(row) + ", " +
                       std::to_string(column) + ") after " + std::to_string(kMaxRepicks) +
                       " tries; the template set needs at least two colours");
            return jewel;
        }
        if (DebugOn()) Debug("Re-picking the jewel at (" + std::to_string(row) + ", " + std::to_string(column) + ")");
        gameObject().engine().Destroy(jewel);
        jewel = NewJewel(GetJewelPrefab());
        if (!jewel) return nullptr;
    }
}

// --- board array and colour cache ----------------------------------------------------------

GameObject* MainGrid::JewelAt(int row, int column) const {
    // The bounds are tested before Index is used, since a column outside the board could otherwise
    // land on a cell of another row.
    if (!InsideBoard(row, column) || jewels.empty()) return nullptr;
    return jewels[static_cast<std::size_t>(Index(row, column))].Get();
}

GameObject* MainGrid::CellAt(int row, int column) const {
    if (!InsideBoard(row, column) || cells.empty()) return nullptr;
    return cells[static_cast<std::size_t>(Index(row, column))].Get();
}

// Sets the slot and its cached colour together, which keeps the match tests true to the board. The
// jewel's own row and column are left to the caller, and (row, column) must be on the board
// because nothing here checks it.
void MainGrid::PutJewel(int row, int column, GameObject* jewel) {
    jewels[static_cast<std::size_t>(Index(row, column))] = jewel ? jewel->ref() : ObjectRef{};
    JewelProperty* p = Prop(jewel);
    // An empty slot, or an object without a JewelProperty, is cached as 0, the colour of no jewel.
    SetCachedColor(row, column, p ? p->colorId() : 0);
}

void MainGrid::SetCachedColor(int row, int column, std::uint16_t color) { rules_.SetColor(row, column, color); }

void MainGrid::OnJewelColorChanged(const JewelProperty& jewel) {
    // Only the jewel that really occupies its recorded cell may change the cache. A new jewel
    // still says (0, 0) until it is placed, and colouring it must not recolour that corner cell.
    if (JewelAt(jewel.row(), jewel.column()) == &jewel.gameObject())
        SetCachedColor(jewel.row(), jewel.column(), jewel.colorId());
}

void MainGrid::SetJewelColor(int row, int column, const std::string& color) {
    JewelProperty* p = Prop(JewelAt(row, column));
    if (!p) return;
    // This also refreshes the cache, since SetColor calls back into OnJewelColorChanged on the
    // parent grid.
    p->SetColor(color);
    // Keep the picture in step with the colour, as the templates draw it.
    if (auto* img = p->gameObject().GetComponent<Image>()) img->sprite = "jewel_" + color;
}

std::vector<std::vector<std::string>> MainGrid::ColorNames() const {
    std::vector<std::vector<std::string>> out(static_cast<std::size_t>(rows > 0 ? rows : 0));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            JewelProperty* p = Prop(JewelAt(r, c));
            out[static_cast<std::size_t>(r)].push_back(p ? p->color() : std::string());
        }
    return out;
}

// Scans from (0, 0) and reports the first breach found; an empty string means that slots, jewels
// and colour cache agree. Screen positions are not compared, so a slide in progress is no breach.
std::string MainGrid::CheckInvariants() const {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            std::string at = "(" + std::to_string(r) + ", " + std::to_string(c) + ")";
            GameObject* j = JewelAt(r, c);
            if (!j || j->pendingDestroy()) return "no live jewel in cell " + at;
            JewelProperty* p = Prop(j);
            if (!p) return "the object in cell " + at + " is no jewel";
            if (p->row() != r || p->column() != c)
                return "the jewel in cell " + at + " says it is at (" + std::to_string(p->row()) + ", " +
                       std::to_string(p->column()) + ")";
            if (ColorAt(r, c) != p->colorId()) return "the colour cache of cell " + at + " is stale";
        }
    return {};
}

// --- match tests -----------------------------------------------------------------------------

bool MainGrid::HorizontalMatch(int row, int column, const std::string& color) const {
    // FindColor is used rather than InternColor so that a query never adds an id; a string not yet
    // interned is tested as kUnknownColor.
    return InsideBoard(row, column) && rules_.HorizontalMatch(row, column, JewelProperty::FindColor(color));
}
bool MainGrid::VerticalMatch(int row, int column, const std::string& color) const {
    return InsideBoard(row, column) && rules_.VerticalMatch(row, column, JewelProperty::FindColor(color));
}
bool MainGrid::IsSwapable(int row, int column, const std::string& color, const std::string& swipeDirection) const {
    return InsideBoard(row, column) &&
           rules_.IsSwapable(row, column, JewelProperty::FindColor(color), DirectionIndex(swipeDirection));
}

bool MainGrid::AnyMoveLeft() const { return rules_.AnyMove(); }

bool MainGrid::MatchAvailable() const {
    bool found = AnyMoveLeft();
    if (found && DebugOn()) {
        std::string how;  // which test at which cell: the cell-by-cell search says
        // The slower search runs only to word the log line; the answer itself comes from
        // AnyMoveLeft.
        FindMove(&how);
        Debug(how);
    }
    return found;
}

// --- swipes and moves ------------------------------------------------------------------------

void MainGrid::OnPointerDown(const PointerEventData& e) {
    // Kept as a reference, not a pointer, because the jewel may be destroyed between press and
    // release; CheckMatch resolves it again.
    clickedObj = e.hit ? e.hit->ref() : ObjectRef{};
    boardPressSeen_ = true;
    if (DebugOn()) Debug("Pressed " + (e.hit ? e.hit->name : std::string("nothing")));
}

void MainGrid::DetectSwipe() {
    Input& in = gameObject().engine().input();
    bool press = false, release = false, cancel = false;
    Vec2 position;
    // While any touch exists the mouse is ignored, and only the first touch counts, so a second
    // finger cannot start or end a swipe.
    if (in.touchCount() > 0) {
        const Touch& t = in.GetTouch(0);
        press = t.phase == TouchPhase::Began;
        release = t.phase == TouchPhase::Ended;
        cancel = t.phase == TouchPhase::Canceled;
        position = t.position;
    } else {
        press = in.GetMouseButtonDown(0);
        release = in.GetMouseButtonUp(0);
        position = in.mousePosition();
    }
    if (press) {
        _firstPressPos = position;
        OnPress();
    }
    // Cleared on every poll, so a press noted by OnPointerDown lasts only until the next
    // DetectSwipe.
    boardPressSeen_ = false;
    // A cancelled touch ends the press but is no release, so the next line returns without a swipe
    // or a tap.
    if (cancel) EndPress();
    if (!release) return;
    EndPress();
    _secondPressPos = position;
    _currentSwipe = _secondPressPos - _firstPressPos;
    SwipeClass swipe = ClassifySwipe(_currentSwipe.x, _currentSwipe.y, MinSwipeLength);
    if (swipe.kind == SwipeKind::TooShort) {
        // Too short for a swipe: a tap, which selects a jewel or swaps it with the one selected.
        if (pressOnBoard_) Tap();
        return;
    }
    ClearSelection();
    // From here on the field holds the unit vector instead of the distance in pixels.
    _currentSwipe = {swipe.x, swipe.y};
    if (DebugOn()) Debug("Swipe " + std::to_string(_currentSwipe.x) + ", " + std::to_string(_currentSwipe.y));

    switch (swipe.kind) {
        case SwipeKind::Up: return CheckMatch("Up");
        case SwipeKind::Down: return CheckMatch("Down");
        case SwipeKind::Left: return CheckMatch("Left");
        case SwipeKind::Right: return CheckMatch("Right");
        // A diagonal swipe is no move.
        case SwipeKind::UpRight: return Debug("Swipe.UpRight");
        case SwipeKind::UpLeft: return Debug("Swipe.UpLeft");
        case SwipeKind::DownLeft: return Debug("Swipe.DownLeft");
        case SwipeKind::DownRight: return Debug("Swipe.DownRight");
        case SwipeKind::TooShort:
        case SwipeKind::None: return;
    }
}

// Gives the verdict MoveJewel would reach, without its sound, nudge or swap. The neighbour is
// checked against the board before AcceptsId, because the rules require it to be there.
bool MainGrid::WouldAccept(int row, int column, const std::string& swipeDirection) const {
    int d = DirectionIndex(swipeDirection);
    if (d < 0 || gameOver || !JewelAt(row, column)) return false;
    if (!InsideBoard(row + kNeighbour[d][0], column + kNeighbour[d][1])) return false;
    return AcceptsId(row, column, d);
}

// The jewel's recorded cell must point back to it. ProcessMatching refills that slot before it
// destroys the jewel, so for the moment in between the object still exists but can no longer be
// moved.
bool MainGrid::IsLiveJewel(GameObject* o) const {
    JewelProperty* p = Prop(o);
    // A jewel whose clearing has begun is no longer in the board array.
    return p && o->tag == "jewel" && !o->pendingDestroy() && JewelAt(p->row(), p->column()) == o;
}

void MainGrid::CheckMatch(const std::string& swipeDirection) {
    GameObject* pressed = clickedObj.Get();
    // The press may be long past at this point: the jewel could have been cleared since, or the
    // game could have ended.
    if (!IsLiveJewel(pressed) || gameOver) return;
    int d = DirectionIndex(swipeDirection);
    if (d < 0) return;
    MoveJewel(pressed, d);
}

// Expects a live jewel and a direction from 0 to 3, as CheckMatch ensures; neither is tested again
// here.
void MainGrid::MoveJewel(GameObject* pressed, int d) {
    JewelProperty* p = Prop(pressed);
    const std::string swipeDirection = d == 0 ? "Up" : d == 1 ? "Down" : d == 2 ? "Left" : "Right";
    int row = p->row(), column = p->column();
    // For example, Up (0) from (2, 3) adds (1, 0) and gives (3, 3), because row 0 is at the
    // bottom.
    int row2 = row + kNeighbour[d][0], column2 = column + kNeighbour[d][1];
    if (!InsideBoard(row2, column2)) {
        Debug("Outside board");
        return;
    }
    GameObject* second = JewelAt(row2, column2);
    // An empty neighbour cell refuses the move, so second is never null past the refusal below.
    bool accepted = second && AcceptsId(row, column, d);
    if (DebugOn()) Debug("Move " + swipeDirection + (accepted ? " accepted" : " refused"));
    if (!accepted) {
        if (gameObject().engine().prefs().GetInt(PrefKeys::kSound) == 1 && AudioManager::instance)
            AudioManager::instance->Play("wrong_match");
        Nudge(*pressed, d);
        StartRoutine(TintRefused(pressed->ref()));
        return;
    }
    // Only an accepted move restarts the idle time; a refused one leaves it running.
    idleSince_ = gameObject().engine().time().time;
    JewelProperty* p2 = Prop(second);
    p->setRow(row2);
    p->setColumn(column2);
    p2->setRow(row);
    p2->setColumn(column);
    // Each jewel slides to the cell it now occupies. At rest that is where the other jewel stands;
    // during a refill slide the other jewel is between cells, and sliding to it would leave both
    // jewels off their cells for good.
    TweenRunner& tweens = gameObject().engine().tweens();
    GameObject* cell2 = CellAt(row2, column2);
    GameObject* cell = CellAt(row, column);
    Vec2 toPartner = cell2 ? cell2->WorldPosition() : second->WorldPosition();
    Vec2 toPressed = cell ? cell->WorldPosition() : pressed->WorldPosition();
    tweens.Move(pressed->ref(), toPartner, 0.4);
    tweens.Move(second->ref(), toPressed, 0.4);
    // Both slots must be written before SwapAndDestroy, which finds its lines from the cached
    // colours and from the rows and columns set above.
    PutJewel(row2, column2, pressed);
    PutJewel(row, column, second);
    SwapAndDestroy(pressed, second);
}

void MainGrid::Nudge(GameObject& jewel, int direction) {
    // A player without sound still sees that the move was refused: the jewel leans towards the
    // swipe and comes back to its cell. Only the picture moves; the board stays as it is.
    GameObject* cell = CellAt(Prop(&jewel)->row(), Prop(&jewel)->column());
    if (!cell) return;
    // Taken from the cell and not from the jewel, so repeated refusals cannot push the jewel away
    // bit by bit.
    Vec2 home = cell->WorldPosition();
    // kNeighbour is (row, column) while Vec2 is (x, y), hence the swapped indices: Up, {1, 0},
    // becomes (0, 1).
    Vec2 step{static_cast<float>(kNeighbour[direction][1]), static_cast<float>(kNeighbour[direction][0])};
    // nudgeDistance is a share of a cell; the world scale turns it into the world units that the
    // tweens use.
    float reach = nudgeDistance * cellSize * jewel.WorldScale().x;
    ObjectRef ref = jewel.ref();
    TweenRunner* tweens = &gameObject().engine().tweens();  // outlives the board
    // Towards the refused neighbour, back past the cell, and home: a shake a player reads as "no".
    double third = nudgeSeconds / 3.0;
    Vec2 back = home - step * (reach * 0.5f);
    // Each step starts the next when it ends, and the three together last nudgeSeconds. The
    // callbacks run after this method has returned, so they capture copies and a reference to the
    // jewel instead of local addresses.
    tweens->Move(ref, home + step * reach, third, Ease::OutQuad, [tweens, ref, home, back, third] {
        tweens->Move(ref, back, third, Ease::InOutQuad, [tweens, ref, home, third] { tweens->Move(ref, home, third, Ease::InOutQuad); });
    });
}

Routine MainGrid::TintRefused(ObjectRef jewel) {
    Image* image = jewel.Get() ? jewel.Get()->GetComponent<Image>() : nullptr;
    if (!image) co_return;
    Color was = image->color;
    image->color = refusedTint;
    co_await Wait(refusedSeconds);
    // Looked up again after the wait, since the jewel may be gone. The colour test also settles
    // overlapping refusals: the first routine saved the normal colour and restores it; the second
    // saved the tint, but finds the normal colour back and leaves it alone.
    if (GameObject* o = jewel.Get())
        if (Image* i = o->GetComponent<Image>(); i && i->color == refusedTint) i->color = was;
}

// --- clearing and refill ---------------------------------------------------------------------

void MainGrid::SwapAndDestroy(GameObject* jewel, GameObject* secondJewel) {
    // Collects the unbroken run of equal colours through j along its row, j included, so a jewel
    // without equal neighbours gives a list of 1. Colours come from the cache, which saves a
    // component lookup per step.
    auto horizontal = [this](GameObject* j) {
        JewelProperty* p = Prop(j);
        std::vector<GameObject*> list;
        std::uint16_t color = p->colorId();
        for (int c = p->column() - 1; c >= 0 && ColorAt(p->row(), c) == color; --c) list.push_back(JewelAt(p->row(), c));
        list.push_back(j);
        for (int c = p->column() + 1; c < columns && ColorAt(p->row(), c) == color; ++c)
            list.push_back(JewelAt(p->row(), c));
        return list;
    };
    auto vertical = [this](GameObject* j) {
        JewelProperty* p = Prop(j);
        std::vector<GameObject*> list;
        std::uint16_t color = p->colorId();
        for (int r = p->row() + 1; r < rows && ColorAt(r, p->column()) == color; ++r) list.push_back(JewelAt(r, p->column()));
        list.push_back(j);
        for (int r = p->row() - 1; r >= 0 && ColorAt(r, p->column()) == color; --r) list.push_back(JewelAt(r, p->column()));
        return list;
    };
    // The first run of at least three wins, and only that one is cleared. If the pressed jewel
    // completes a row of 3 and a column of 4, the row goes and the rest of the column stays.
    std::vector<GameObject*> line = horizontal(jewel);
    if (line.size() < 3) line = vertical(jewel);
    if (line.size() < 3) line = horizontal(secondJewel);
    if (line.size() < 3) line = vertical(secondJewel);
    if (line.size() < 3) return;
    std::size_t counter = 0;
    for (GameObject* j : line) {
        ++counter;
        // The flag marks one routine per line, so that the sound, the search for a move and the
        // save happen once and not for each jewel. The raw pointers hold through this loop because
        // a routine destroys its jewel only after a wait.
        StartRoutine(ProcessMatching(j->ref(), counter == line.size()));
    }
}

Routine MainGrid::ProcessMatching(ObjectRef jewel, bool isLastItem) {
    JewelProperty* p = Prop(jewel.Get());
    if (!p) co_return;
    // Read when the routine runs, because clearing another jewel of the same column may have
    // lowered this one. For a column line in rows 2 to 4 entered at row 2, row 3 is cleared first;
    // the jewel from row 4 then says 3, and that is the cell to refill.
    int row = p->row(), column = p->column(), scoreValue = p->scoreValue;
    if (DebugOn()) Debug("Clearing " + p->color() + " at (" + std::to_string(row) + ", " + std::to_string(column) + ")");
    ParticleEffectForJewelDestroy(row, column);
    // The refill takes over the slot before the wait, so the board array is complete again when
    // the last routine tests it, and the cleared jewel no longer counts as live.
    GetNewJewelBlock(row, column);
    co_await Wait(0.05);

    gameObject().engine().Destroy(jewel);
    // Uses the value copied before the wait, as the jewel has just been given up for destruction.
    DoScore(GetScoreByDifficulty(scoreValue));
    if (!isLastItem) co_return;
    if (gameObject().engine().prefs().GetInt(PrefKeys::kSound) == 1 && AudioManager::instance)
        AudioManager::instance->Play("match");
    // Works on the colour ids alone, so it need not wait for the slides to finish. A line formed
    // by the refill itself also counts as a move.
    if (!MatchAvailable()) {
        gameOver = true;
        HideHint();
        ClearSelection();
        // A finished game is not offered again.
        gameObject().engine().prefs().DeleteKey(PrefKeys::kGameInProgress);
        StartRoutine(ShowGameOver());
        co_return;
    }
    SaveGame();
}

bool MainGrid::ParticleEffectForJewelDestroy(int row, int column) {
    // The effect belongs to the board: it takes the board's scale (a jewel's size on screen) and
    // is drawn with it, under every panel of the screen.
    GameObject* cell = CellAt(row, column);
    // Without a cell the effect is still created, but keeps the size and place of its template.
    if (GameObject* effect = gameObject().engine().Instantiate(pe, &gameObject()); effect && cell) {
        effect->rect.rotation = 0.0f;
        const float side = cellSize + cellSize * -0.2f;
        effect->rect.size = {side, side};
        effect->SetWorldPosition(cell->WorldPosition());
    }
    if (DebugOn()) Debug("Effect at (" + std::to_string(row) + ", " + std::to_string(column) + ")");
    return true;
}

// Lowers everything above the cleared cell by one and puts a new jewel on top. With 10 rows and
// row 7 cleared, row 7 takes the jewel of 8, row 8 that of 9, and row 9 gets the new one; for row
// 9 itself the loop does not run.
bool MainGrid::GetNewJewelBlock(int row, int column) {
    if (DebugOn()) Debug("New jewel for column " + std::to_string(column));
    const std::vector<Prefab>& set = GetJewelPrefab();
    TweenRunner& tweens = gameObject().engine().tweens();
    for (int r = row; r <= rows - 2; ++r) {
        GameObject* above = JewelAt(r + 1, column);
        if (above) {
            if (GameObject* cell = CellAt(r, column)) tweens.Move(above->ref(), cell->WorldPosition(), 0.9);
            JewelProperty* p = Prop(above);
            p->setRow(r);
            p->setColumn(column);
        }
        // Also done when above is null: the gap moves down with the column, and no jewel is left
        // in two slots.
        PutJewel(r, column, above);
    }
    GameObject* top = CellAt(rows - 1, column);
    GameObject* jewel = NewJewel(set);
    if (jewel) {
        Vec2 target = top ? top->WorldPosition() : jewel->WorldPosition();
        jewel->rect.rotation = 0.0f;
        // Starts 6 world units above its cell and falls into place, while the board array already
        // counts it as being in the top row.
        jewel->SetWorldPosition(target + Vec2{0.0f, 6.0f});
        const float side = cellSize + cellSize * -0.2f;
        jewel->rect.size = {side, side};
        tweens.Move(jewel->ref(), target, 0.9);
        JewelProperty* p = Prop(jewel);
        if (p) {
            p->setRow(rows - 1);
            p->setColumn(column);
        }
        if (DebugOn() && p) Debug("New jewel " + p->color());
    }
    // If no jewel could be made, this empties the top slot, which until now still held the jewel
    // moved down from it.
    PutJewel(rows - 1, column, jewel);
    return true;
}

// --- game over -------------------------------------------------------------------------------

Routine MainGrid::ShowGameOver() {
    co_await Wait(5.0);
    if (GameObject* notice = noMoreMatchesUI.Get()) notice->SetActive(true);
    co_await Wait(3.0);
    // Eight seconds have passed since the routine began, so the state is checked again: the game
    // may no longer be over, or the panel may already have been shown.
    if (!gameOver || gameOverPopupShown) co_return;
    PreferenceStore& prefs = gameObject().engine().prefs();
    if (prefs.GetInt(PrefKeys::kMusic) == 1) {
        if (AudioManager::instance) AudioManager::instance->Pause("bg_music");
        co_await Wait(0.4);
    }
    if (GameObject* panel = gameOverUI.Get()) panel->SetActive(true);
    if (prefs.GetInt(PrefKeys::kSound) == 1 && AudioManager::instance) AudioManager::instance->Play("game_over");
    gameOverPopupShown = true;
    DisplayBestScore();
    // Compared with the best from before the game, because DoScore has already raised the stored
    // one. With an old best of 500 and a final 620, the preference reads 620 too, and only
    // bestBefore_ reveals the record.
    if (GameObject* newBest = newBestUI.Get()) newBest->SetActive(score > bestBefore_);
}

// --- scoring ---------------------------------------------------------------------------------

int MainGrid::GetScoreByDifficulty(int scoreValue) const {
    // With the default scoreValue of 7, a jewel brings 7, 9 on difficulty 2 and 11 on difficulty
    // 3; a line of three on 2 therefore brings 27.
    int difficulty = gameObject().engine().prefs().GetInt(PrefKeys::kDifficulty);
    if (difficulty == 2) return scoreValue + 2;
    if (difficulty == 3) return scoreValue + 4;
    return scoreValue;
}

void MainGrid::DoScore(int points) {
    PreferenceStore& prefs = gameObject().engine().prefs();
    score += points;
    // Stored with every cleared jewel, because the game-over panel reads its score from the
    // preferences and not from the grid.
    prefs.SetInt(PrefKeys::kScore, score);
    if (score > prefs.GetInt(PrefKeys::kBestScore)) {
        prefs.SetInt(PrefKeys::kBestScore, score);
        DisplayBestScore();  // the new best shows as it is beaten
    }
    AccrueChocoBeans(points);
}

void MainGrid::DisplayBestScore() {
    if (Text* t = bestScoreText.Get()) t->text = std::to_string(gameObject().engine().prefs().GetInt(PrefKeys::kBestScore));
}

Routine MainGrid::ScoreUpdater() {
    for (;;) {
        // The label climbs one point per 0.03 seconds at most, so 27 points take about 0.8 seconds
        // to appear. It only counts upwards; the real total is always score, and the loop idles
        // once the two are equal.
        if (displayScore < score) {
            ++displayScore;
            if (Text* t = scoreText.Get()) t->text = std::to_string(displayScore);
        }
        co_await Wait(0.03);
    }
}

}  // namespace Match3
