// MainGrid's feedback on touches: the pressed jewel is highlighted while the finger is down, a tap
// selects a jewel and a tap on a neighbour swaps the two (as a swipe would), and after
// `hintSeconds` without a touch or a move the hint shows the move the search finds first.
#include <cstdlib>

#include "match3/jewel_property.hpp"
#include "match3/main_grid.hpp"
#include "match3/move_hint.hpp"
#include "platform/engine/engine.hpp"

namespace Match3 {

void MainGrid::Update() {
    DetectSwipe();
    FollowSelection();
    if (!gameOver && !IsHintShown() && gameObject().engine().time().time - idleSince_ >= hintSeconds) ShowHint();
}

void MainGrid::OnPress() {
    idleSince_ = gameObject().engine().time().time;
    HideHint();
    // The press of this frame reached the board (no panel above it) when OnPointerDown ran.
    pressOnBoard_ = boardPressSeen_;
    GameObject* jewel = clickedObj.Get();
    if (!pressOnBoard_ || gameOver || !IsLiveJewel(jewel)) return;
    if (GameObject* old = pressedJewel_.Get(); old && old != jewel && old != selectedJewel_.Get()) Highlight(old, false);
    pressedJewel_ = jewel->ref();
    Highlight(jewel, true);
}

void MainGrid::EndPress() {
    GameObject* jewel = pressedJewel_.Get();
    pressedJewel_ = {};
    if (jewel && jewel != selectedJewel_.Get()) Highlight(jewel, false);
}

void MainGrid::Tap() {
    GameObject* tapped = clickedObj.Get();
    if (gameOver || !IsLiveJewel(tapped)) return ClearSelection();
    GameObject* selected = selectedJewel_.Get();
    if (!IsLiveJewel(selected)) selected = nullptr;
    if (selected == tapped) return ClearSelection();
    if (selected) {
        const JewelProperty* a = selected->GetComponent<JewelProperty>();
        const JewelProperty* b = tapped->GetComponent<JewelProperty>();
        int dr = b->row() - a->row(), dc = b->column() - a->column();
        if (std::abs(dr) + std::abs(dc) == 1) {
            int d = dr == 1 ? 0 : dr == -1 ? 1 : dc == -1 ? 2 : 3;
            ClearSelection();
            return MoveJewel(selected, d);
        }
    }
    ClearSelection();
    selectedJewel_ = tapped->ref();
    Highlight(tapped, true);
}

void MainGrid::Highlight(GameObject* jewel, bool on) {
    if (!jewel) return;
    jewel->rect.scale = on ? Vec2{pressedJewelScale, pressedJewelScale} : Vec2{1.0f, 1.0f};
    FollowSelection();
}

void MainGrid::ClearSelection() {
    GameObject* selected = selectedJewel_.Get();
    selectedJewel_ = {};
    if (selected && selected != pressedJewel_.Get()) Highlight(selected, false);
    FollowSelection();
}

void MainGrid::FollowSelection() {
    GameObject* ring = selectionUI.Get();
    if (!ring) return;
    // The ring sits on the jewel held down, else on the one tapped, and follows it as it slides.
    GameObject* jewel = pressedJewel_.Get();
    if (!IsLiveJewel(jewel)) jewel = selectedJewel_.Get();
    if (!IsLiveJewel(jewel)) jewel = nullptr;
    if (!jewel) {
        if (ring->activeSelf()) ring->SetActive(false);
        return;
    }
    if (!ring->activeSelf()) ring->SetActive(true);
    ring->rect.size = {cellSize, cellSize};
    ring->SetWorldPosition(jewel->WorldPosition());
}

bool MainGrid::IsHintShown() const {
    GameObject* o = hintUI.Get();
    return o && o->activeSelf();
}

void MainGrid::ShowHint() {
    GameObject* o = hintUI.Get();
    MoveHint* hint = o ? o->GetComponent<MoveHint>() : nullptr;
    BoardMove m;
    if (!hint || !rules_.FindMove(nullptr, &m)) return;
    GameObject* from = CellAt(m.row, m.column);
    GameObject* to = CellAt(m.row + kNeighbour[m.direction][0], m.column + kNeighbour[m.direction][1]);
    if (!from || !to) return;
    hint->Show(from->WorldPosition(), to->WorldPosition(), cellSize);
}

void MainGrid::HideHint() {
    if (GameObject* o = hintUI.Get(); o && o->activeSelf()) o->SetActive(false);
}

}  // namespace Match3
