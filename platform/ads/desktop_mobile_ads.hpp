#pragma once
// The mobile ads SDK on the desktop: rewarded ads that load after a latency of game time, fill or
// fail as the behaviour (or a test's scripted outcome) says, and play in the VideoOverlay. A load
// made before Initialize has called back fails, as on a phone. Its
// events and the initialisation callback are raised on a worker thread (AdWorker), as a phone
// SDK's may be; RunOnMainThread goes through the engine's main-loop executor.
// Main thread only, except what the worker runs; the SDK must outlive the frames that tick it.
#include <deque>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ad_behaviour.hpp"
#include "platform/ads/ad_worker.hpp"
#include "platform/ads/mobile_ads.hpp"

class Engine;
class VideoOverlay;

class DesktopMobileAds : public MobileAds::MobileAdsSdk {
public:
    struct LoadRecord {
        std::string adUnitId;
        MobileAds::AdRequest request;
        double time = 0;  // game time of the request
    };

    DesktopMobileAds(Engine& engine, VideoOverlay& overlay, AdBehaviour behaviour, std::uint64_t seed);
    ~DesktopMobileAds() override;

    std::unique_ptr<MobileAds::RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    void SetiOSAppPauseOnBackground(bool pause) override { pauseOnBackground_ = pause; }
    void SetRequestConfiguration(const MobileAds::RequestConfiguration& c) override { configuration_ = c; }
    void Initialize(std::function<void(const MobileAds::InitializationStatus&)> onComplete) override;
    void RunOnMainThread(std::function<void()> action) override;

    /// Once a frame (the "ads" phase): answers what fell due by now and raises the events on the
    /// worker, waiting until they have been raised (so a run is repeatable frame for frame).
    void Tick();
    /// Whether Tick has nothing to do: nothing scheduled and nothing on the worker.
    bool Idle() const { return due_.empty() && worker_.Idle(); }

    // For tests and tools.
    ScriptedOutcomes& outcomes() { return outcomes_; }
    AdBehaviour& behaviour() { return behaviour_; }
    /// The latest loads, oldest first: at most kKeptLoads (a long session makes thousands).
    const std::deque<LoadRecord>& loads() const { return loads_; }
    static constexpr std::size_t kKeptLoads = 64;
    /// Every load made since the start.
    std::uint64_t loadCount() const { return loadCount_; }
    bool pauseOnBackground() const { return pauseOnBackground_; }
    const MobileAds::RequestConfiguration& requestConfiguration() const { return configuration_; }
    int initializeCalls() const { return initializeCalls_; }
    /// Whether an Initialize has completed (its callback is due or made); loads fail before.
    bool initialized() const { return initialized_; }
    int showCalls() const { return showCalls_; }
    std::thread::id workerThread() const { return worker_.id(); }

private:
    class Ad;
    friend class Ad;
    struct Due {
        double at;
        std::uint64_t order;
        std::function<void()> fn;  // main thread; queues raises on the worker
    };
    void At(double time, std::function<void()> fn);
    double Now() const;

    Engine& engine_;
    VideoOverlay& overlay_;
    AdBehaviour behaviour_;
    std::mt19937_64 rng_;
    ScriptedOutcomes outcomes_;
    std::vector<Due> due_;
    std::uint64_t order_ = 0;
    std::deque<LoadRecord> loads_;
    std::uint64_t loadCount_ = 0;
    MobileAds::RequestConfiguration configuration_;
    bool pauseOnBackground_ = false;
    int initializeCalls_ = 0;
    bool initialized_ = false;
    int showCalls_ = 0;
    AdWorker worker_;  // last: joined first, while the rest still stands
};
