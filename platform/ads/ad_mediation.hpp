#pragma once
#include <functional>
#include <string>
// The facade's own numbering: an adapter that hands these to a phone SDK by number passes them
// unchanged, so the values are fixed.
enum class BannerPosition { Top = 0, Bottom = 1 };
/// Banner: the fixed 320 x 50; Smart: the screen's width, a height by screen size; Adaptive: the
/// screen's width, a height chosen for that width.
enum class BannerSize { Banner = 0, Smart = 1, Adaptive = 2 };
/// The ad mediation facade: one instance for the app (provided to the engine as a service,
/// `engine.Service<AdMediation>()`). Main thread only; callbacks run on the main loop.
class AdMediation {
public:
    virtual ~AdMediation() = default;
    virtual void SetConsent(bool consent) = 0;
    virtual bool WasConsentSet() const = 0;
    /// Starts the facade; later calls are ignored.
    virtual void Init() = 0;
    virtual void ShowBanner(BannerPosition position, BannerSize size) = 0;
    virtual bool IsBannerOnScreen() const = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    /// Shows a video; `onClosed(completed, advertiser)` runs once on the main loop when it closes.
    virtual void ShowRewardedVideo(std::function<void(bool completed, const std::string& advertiser)> onClosed) = 0;
};
