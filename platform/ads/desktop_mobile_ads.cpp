#include "platform/ads/desktop_mobile_ads.hpp"

#include <algorithm>
#include <mutex>

#include "platform/ads/video_overlay.hpp"
#include "platform/engine/engine.hpp"

namespace {

// What the worker may touch of an ad: its events, until the owner drops it. Dropping takes the
// lock, so no event runs after the ad's destructor has returned.
struct AdLink {
    std::mutex mutex;
    MobileAds::RewardedAd* ad = nullptr;  // nullptr once dropped
};

}  // namespace

class DesktopMobileAds::Ad : public MobileAds::RewardedAd {
public:
    Ad(DesktopMobileAds& sdk, std::string unitId) : sdk_(sdk), unitId_(std::move(unitId)) {
        link_->ad = this;
    }
    ~Ad() override {
        std::lock_guard<std::mutex> lock(link_->mutex);
        link_->ad = nullptr;
    }
    const std::string& adUnitId() const override { return unitId_; }

    void LoadAd(const MobileAds::AdRequest& request) override {
        sdk_.loads_.push_back({unitId_, request, sdk_.Now()});
        ++sdk_.loadCount_;
        if (sdk_.loads_.size() > kKeptLoads) sdk_.loads_.pop_front();
        if (!sdk_.initialized_) {
            // As a phone SDK: nothing loads until Initialize has called back.
            RaiseLater(&RewardedAd::OnAdFailedToLoad,
                       MobileAds::AdErrorEventArgs{"The mobile ads SDK is not initialised yet; call Initialize first"});
            return;
        }
        if (state_ != State::New) {
            RaiseLater(&RewardedAd::OnAdFailedToLoad, MobileAds::AdErrorEventArgs{"The ad object was already loaded"});
            return;
        }
        state_ = State::Loading;
        outcome_ = sdk_.outcomes_.Next(sdk_.behaviour_, sdk_.rng_);
        std::shared_ptr<AdLink> link = link_;
        bool fill = outcome_.fill;
        std::string error = outcome_.error;
        sdk_.At(sdk_.Now() + outcome_.latencySeconds, [this, link, fill, error] {
            // Runs on the main thread: the ad may have been dropped in the meantime.
            std::lock_guard<std::mutex> lock(link->mutex);
            if (!link->ad) return;
            state_ = fill ? State::Loaded : State::Failed;
            if (fill)
                Raise(link, &RewardedAd::OnAdLoaded, MobileAds::EventArgs{});
            else
                Raise(link, &RewardedAd::OnAdFailedToLoad, MobileAds::AdErrorEventArgs{error});
        });
    }

    void Show() override {
        ++sdk_.showCalls_;
        const char* refusal = nullptr;
        if (state_ == State::New || state_ == State::Loading)
            refusal = "The ad has not finished loading";
        else if (state_ == State::Failed)
            refusal = "The ad failed to load";
        else if (state_ != State::Loaded)
            refusal = "The ad was already shown";
        else if (sdk_.overlay_.Busy())
            refusal = "Another ad is being shown";
        if (refusal) {
            RaiseLater(&RewardedAd::OnAdFailedToShow, MobileAds::AdErrorEventArgs{refusal});
            return;
        }
        state_ = State::Shown;
        RaiseLater(&RewardedAd::OnAdOpening, MobileAds::EventArgs{});
        std::shared_ptr<AdLink> link = link_;
        MobileAds::Reward reward{outcome_.rewardType, outcome_.rewardAmount};
        sdk_.overlay_.Play(outcome_.network, sdk_.behaviour_.videoSeconds, outcome_.watchSeconds,
                           [this, link, reward](bool watched) {
                               std::lock_guard<std::mutex> lock(link->mutex);
                               if (!link->ad) return;
                               if (watched) Raise(link, &RewardedAd::OnUserEarnedReward, reward);
                               Raise(link, &RewardedAd::OnAdClosed, MobileAds::EventArgs{});
                           });
    }

private:
    enum class State { New, Loading, Loaded, Failed, Shown };

    // Queues the event on the worker; the worker raises it unless the ad was dropped by then.
    template <class Args>
    void Raise(const std::shared_ptr<AdLink>& link, MobileAds::AdEvent<Args> RewardedAd::*event, Args args) {
        sdk_.worker_.Post([link, event, args] {
            std::lock_guard<std::mutex> lock(link->mutex);
            if (MobileAds::RewardedAd* ad = link->ad) (ad->*event).Raise(*ad, args);
        });
    }
    // The same at the next tick, so that no event is raised inside the call that caused it.
    template <class Args>
    void RaiseLater(MobileAds::AdEvent<Args> RewardedAd::*event, Args args) {
        std::shared_ptr<AdLink> link = link_;
        sdk_.At(sdk_.Now(), [this, link, event, args] {
            {
                std::lock_guard<std::mutex> lock(link->mutex);
                if (!link->ad) return;
            }
            Raise(link, event, args);
        });
    }

    DesktopMobileAds& sdk_;
    std::string unitId_;
    std::shared_ptr<AdLink> link_ = std::make_shared<AdLink>();
    State state_ = State::New;
    AdOutcome outcome_;
};

DesktopMobileAds::DesktopMobileAds(Engine& engine, VideoOverlay& overlay, AdBehaviour behaviour, std::uint64_t seed)
    : engine_(engine), overlay_(overlay), behaviour_(std::move(behaviour)), rng_(seed) {}

DesktopMobileAds::~DesktopMobileAds() = default;

double DesktopMobileAds::Now() const { return engine_.time().time; }

void DesktopMobileAds::At(double time, std::function<void()> fn) { due_.push_back({time, order_++, std::move(fn)}); }

std::unique_ptr<MobileAds::RewardedAd> DesktopMobileAds::CreateRewardedAd(const std::string& adUnitId) {
    return std::make_unique<Ad>(*this, adUnitId);
}

void DesktopMobileAds::Initialize(std::function<void(const MobileAds::InitializationStatus&)> onComplete) {
    ++initializeCalls_;
    MobileAds::InitializationStatus status;
    for (const AdNetwork& n : behaviour_.networks) status.adapters[n.name] = !behaviour_.offline;
    At(Now() + behaviour_.initLatencySeconds, [this, onComplete, status] {
        initialized_ = true;  // before the callback: a load it leads to succeeds
        worker_.Post([onComplete, status] {
            if (onComplete) onComplete(status);
        });
    });
}

void DesktopMobileAds::RunOnMainThread(std::function<void()> action) { engine_.executor().Post(std::move(action)); }

void DesktopMobileAds::Tick() {
    double now = Now();
    // Most frames have nothing due: skip the sorting (and its allocations) but still wait for the
    // worker, which may hold events that calls made during the last frame handed it.
    if (std::none_of(due_.begin(), due_.end(), [now](const Due& d) { return d.at <= now; })) {
        worker_.Flush();
        return;
    }
    std::vector<Due> ready;
    // An answer may schedule more (a refusal queued by a handler runs on a later tick).
    auto split = std::stable_partition(due_.begin(), due_.end(), [now](const Due& d) { return d.at > now; });
    ready.assign(std::make_move_iterator(split), std::make_move_iterator(due_.end()));
    due_.erase(split, due_.end());
    std::stable_sort(ready.begin(), ready.end(), [](const Due& a, const Due& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
    });
    for (Due& d : ready) d.fn();
    worker_.Flush();
}
