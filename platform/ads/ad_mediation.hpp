#pragma once
#include <functional>
#include <string>
enum class BannerPosition { Bottom, Top };
enum class BannerSize { Banner, Smart };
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
