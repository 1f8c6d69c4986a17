#pragma once
// Match3::AdsBanner: keeps a smart banner at the bottom of the screen through the ad mediation
// facade (engine.Service<AdMediation>()). At scene start it hands the interest-based-ads choice
// to the facade if the facade holds no consent yet, initialises it and asks for the banner; then
// it re-checks every 7 s of game time that a banner is on screen.
#include "platform/engine/component.hpp"

namespace Match3 {

class AdsBanner : public Component {
public:
    void Start() override;
    /// The repeating check: asks for a banner when none is on screen.
    void CheckBanner();

private:
    bool processing = false;
};

}  // namespace Match3
