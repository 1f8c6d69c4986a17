#pragma once
// Match3::MoveHint: the hint on the board: a ring round the jewel to move and an arrow towards
// the cell it goes to, pulsing gently while shown. MainGrid decides when and where; this
// component only draws it. Its object is named "Hint" and is shown exactly while the hint is.
// Main thread only.
#include "platform/engine/component.hpp"
#include "platform/engine/vec2.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class MoveHint : public Component {
public:
    Ref<Image> ring;   // round the jewel, a child of the hint's object
    Ref<Image> arrow;  // drawn pointing right (rotation 0), a child of the hint's object
    float pulsePerSecond = 1.6f;

    /// Shows the hint on the jewel at world position `from`, pointing at `to`, with the ring's
    /// side `side` (in the hint's own units: a cell of the board).
    void Show(Vec2 from, Vec2 to, float side);
    void Hide();
    bool shown() const;
    void Update() override;

private:
    Vec2 from_, to_;
    float side_ = 0.0f;
    double age_ = 0.0;
};

}  // namespace Match3
