/*
 * Builds the overlay, the SDK and the facade on one engine and advances them in turn each frame
 * that has work for them.
 */
#include "platform/ads/desktop_ads.hpp"

#include "platform/engine/engine.hpp"

// The facade's seed is the given one with some bits flipped, so that its draws do not mirror the
// SDK's.
DesktopAds::DesktopAds(Engine& engine, const AdBehaviour& behaviour, const std::filesystem::path& consentFile,
                       std::uint64_t seed, VideoOverlay::Viewer viewer)
    : engine_(engine),
      overlay_(engine, viewer),
      sdk_(engine, overlay_, behaviour, seed),
      mediation_(engine, overlay_, behaviour, consentFile, seed ^ 0x9E3779B97F4A7C15ull) {}

void DesktopAds::Attach(Engine& engine) {
    engine.Provide<MobileAds::MobileAdsSdk>(&sdk_);
    engine.Provide<AdMediation>(&mediation_);
    engine.Provide<VideoOverlay>(&overlay_);
    engine.AddFramePhase<&DesktopAds::Tick>(FrameStage::Begin, "ads", *this);
}

void DesktopAds::TickAll() {
    overlay_.Tick(engine_.time().deltaTime);
    sdk_.Tick();
    mediation_.Tick();
}
