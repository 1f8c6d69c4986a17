#pragma once
// The mobile ads SDK as the game uses it: rewarded-ad objects with six events, ad requests with
// extras, the app-wide request configuration, initialisation and a main-loop executor. A backend
// implements it (the desktop simulation in desktop_mobile_ads.hpp; a phone SDK elsewhere).
//
// Threads: the SDK may raise the ad events and the initialisation callback on a thread of its
// own. Handlers must not touch the game there; they hand their work to RunOnMainThread. Every
// other call is made on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MobileAds {

enum class TagForChildDirectedTreatment { Unspecified, False, True };

/// An immutable ad request, made by AdRequestBuilder.
class AdRequest {
public:
    bool tagForChildDirectedTreatment() const { return childDirected_; }
    const std::map<std::string, std::string>& extras() const { return extras_; }
    /// The extra under key, or the empty string.
    std::string Extra(const std::string& key) const;

private:
    friend class AdRequestBuilder;
    bool childDirected_ = false;
    std::map<std::string, std::string> extras_;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& TagForChildDirectedTreatment(bool childDirected);
    /// Adds (or replaces) one key/value extra sent with the request.
    AdRequestBuilder& AddExtra(const std::string& key, const std::string& value);
    AdRequest Build() const { return request_; }

private:
    AdRequest request_;
};

/// Settings that apply to every later request of the app.
struct RequestConfiguration {
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
};

/// What initialisation reports: each adapter's name and whether it is ready.
struct InitializationStatus {
    std::map<std::string, bool> adapters;
};

struct EventArgs {};
struct AdErrorEventArgs {
    std::string message;
};
struct Reward {
    std::string type;
    double amount = 0.0;
};

class RewardedAd;

/// One event of a rewarded ad. Subscribe on the main thread before the ad is loaded; handlers run
/// in subscription order on the SDK's thread.
template <class Args>
class AdEvent {
public:
    using Handler = std::function<void(RewardedAd& sender, const Args& args)>;
    void Subscribe(Handler h) { handlers_.push_back(std::move(h)); }
    void Raise(RewardedAd& sender, const Args& args) const {
        for (const Handler& h : handlers_) h(sender, args);
    }
    std::size_t HandlerCount() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};

/// One rewarded video: loaded at most once and shown at most once. Owned by its creator;
/// destroying it ends its events (none is raised after the destructor returns).
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual const std::string& adUnitId() const = 0;
    /// Starts loading in the background; later raises OnAdLoaded or OnAdFailedToLoad.
    virtual void LoadAd(const AdRequest& request) = 0;
    /// Shows the loaded video full screen: OnAdOpening, then OnUserEarnedReward if the viewer
    /// watched far enough, then OnAdClosed; OnAdFailedToShow when it cannot be shown.
    virtual void Show() = 0;

    AdEvent<EventArgs> OnAdLoaded;
    AdEvent<AdErrorEventArgs> OnAdFailedToLoad;
    AdEvent<EventArgs> OnAdOpening;
    AdEvent<AdErrorEventArgs> OnAdFailedToShow;
    AdEvent<Reward> OnUserEarnedReward;
    AdEvent<EventArgs> OnAdClosed;
};

class MobileAdsSdk {
public:
    virtual ~MobileAdsSdk() = default;
    /// A fresh rewarded-ad object for the unit id; the caller owns it.
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
    /// The iOS option that pauses the app while an ad is full screen.
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    /// Initialises the SDK; `onComplete` runs once, later, possibly on the SDK's thread.
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    /// Any thread: runs `action` on the main loop at the start of the next frame.
    virtual void RunOnMainThread(std::function<void()> action) = 0;
};

}  // namespace MobileAds
