#pragma once
// BackKey: what Escape (and the phone's back key) does on a screen. While a rewarded video plays,
// the key is the video's: it skips it (the reward is forfeited, and the video says so), and the
// screen under it stays as it is. Otherwise it closes the topmost shown panel of those it is
// given; with none shown it goes back to Home, and on Home itself it asks before the game ends
// (the quit panel; without one the game ends at once).
#include <functional>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"

class BackKey : public Component {
public:
    struct Panel {
        ObjectRef panel;              // shown or hidden as a whole
        std::function<void()> close;  // what closes it (its own close button's handler)
    };
    /// The screen's closable panels, lowest first (the order they are drawn in).
    std::vector<Panel> panels;
    /// Shown by the key on Home when no panel is open, may be empty; give it as a panel too.
    ObjectRef quitPanel;

    /// Adds a panel above the ones given so far.
    void Add(ObjectRef panel, std::function<void()> close) { panels.push_back({panel, std::move(close)}); }
    /// Does what the back key does now.
    void Back();
    void Update() override;
};
