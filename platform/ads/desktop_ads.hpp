#pragma once
// The desktop ad services together: one video overlay shared by the SDK and the facade. Attach
// provides them to the engine (engine.Service<MobileAds::MobileAdsSdk>(), engine.Service<AdMediation>(),
// engine.Service<VideoOverlay>() for the back key) and adds the "ads" frame phase. Must outlive every frame of the engine it is attached to.
#include <cstdint>
#include <filesystem>

#include "platform/ads/ad_behaviour.hpp"
#include "platform/ads/desktop_ad_mediation.hpp"
#include "platform/ads/desktop_mobile_ads.hpp"
#include "platform/ads/video_overlay.hpp"

class Engine;

class DesktopAds {
public:
    /// `consentFile` empty: the facade keeps consent in memory only.
    DesktopAds(Engine& engine, const AdBehaviour& behaviour, const std::filesystem::path& consentFile,
               std::uint64_t seed, VideoOverlay::Viewer viewer);
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    /// Provides the services and registers the phase; once per engine.
    void Attach(Engine& engine);
    /// The phase: the video first (a close queues the SDK's events), then the SDK, then the facade.
    /// Most frames have nothing for any of them, and then it is a few loads.
    void Tick() {
        if (overlay_.Playing() || overlay_.NoteShown() || !sdk_.Idle() || !mediation_.Idle()) TickAll();
    }

    VideoOverlay& overlay() { return overlay_; }
    DesktopMobileAds& sdk() { return sdk_; }
    DesktopAdMediation& mediation() { return mediation_; }

private:
    void TickAll();

    Engine& engine_;
    VideoOverlay overlay_;
    DesktopMobileAds sdk_;
    DesktopAdMediation mediation_;
};
