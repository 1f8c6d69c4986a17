#pragma once
// Match3::Taka: the choco-bean balance's worth in taka, recomputed on every frame while shown:
// BDTValue taka per calculatedPoint beans, rounded half-to-even at 3 decimal places.
#include "platform/engine/component.hpp"
#include "platform/ui/widgets.hpp"

namespace Match3 {

class Taka : public Component {
public:
    int BDTValue = 20;
    int calculatedPoint = 5000;
    Ref<Text> TakaScoreText;  // scene

    void Update() override { Bdt(); }

    /// The taka value of a balance, computed in 64-bit floating point and rounded as shown.
    double TakaValue(float balance) const;

private:
    void Bdt();
};

}  // namespace Match3
