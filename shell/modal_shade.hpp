#pragma once
// ModalShade: makes a panel modal. It sits on the panel's full-canvas shade (an image that
// catches rays), so that while the panel is shown every touch outside its window lands on the
// shade and nothing under it reacts; the shade's colour dims what lies under it. The ad banner
// is a root object of its own, drawn above the scene: while any modal panel is shown, the banner
// gets a dimming cover of its own that also takes its touches. Main thread only.
#include "platform/engine/component.hpp"

class Engine;

class ModalShade : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    /// Keeps the banner's cover in place (a banner may come, go or be loaded anew while shown).
    void Update() override;

    /// How many modal panels are shown now, in any engine.
    static int OpenCount();
    /// The name of the banner's root object and of the cover put on it.
    static constexpr const char* kBannerName = "AdBanner";
    static constexpr const char* kCoverName = "ModalDim";

private:
    static void CoverBanner(Engine& engine, bool cover);
};
