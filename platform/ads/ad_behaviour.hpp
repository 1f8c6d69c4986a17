#pragma once
// How the desktop ad backends behave: fill rate, load latency, the ad networks and their weights,
// video length, how often a viewer watches to the end, offline. Read from the settings file's
// "ads" block; tests script the outcome of each request instead (ScriptedOutcomes).
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

struct AdNetwork {
    std::string name;
    double weight = 1.0;
};

/// What happens to one ad request.
struct AdOutcome {
    bool fill = true;                   // false: the load fails with `error`
    std::string error = "No fill";
    std::string network;                // the network that serves it
    double latencySeconds = 1.0;        // game time from the request to its answer
    double watchSeconds = -1.0;         // a simulated viewer closes after this long; < 0: at the end
    std::string rewardType = "coins";   // what the SDK reports with an earned reward
    double rewardAmount = 1.0;
};

struct AdBehaviour {
    double fillRate = 1.0;              // share of requests that get an ad, 0..1
    double loadLatencySeconds = 1.0;
    double initLatencySeconds = 0.2;
    double videoSeconds = 15.0;
    double completionRate = 1.0;        // share of simulated viewers who watch to the end, 0..1
    bool offline = false;               // every request fails with a network error
    double retryFirstSeconds = 2.0;     // the facade's own re-load of a rewarded video after a failure
    double retryMaxSeconds = 60.0;      //   doubles up to this
    std::vector<AdNetwork> networks{{"Admob", 1.0}};

    /// Reads the "ads" block (every field optional); throws std::runtime_error naming a bad one.
    static AdBehaviour FromJson(const nlohmann::json& ads);
    /// An outcome drawn by the rates and weights above.
    AdOutcome Draw(std::mt19937_64& rng) const;
};

/// Outcomes queued by a test, taken one per request in order; when empty, the behaviour draws.
/// Main thread only.
class ScriptedOutcomes {
public:
    void Push(AdOutcome outcome) { queue_.push_back(std::move(outcome)); }
    void Clear() { queue_.clear(); }
    bool Empty() const { return queue_.empty(); }
    AdOutcome Next(const AdBehaviour& behaviour, std::mt19937_64& rng);

private:
    std::deque<AdOutcome> queue_;
};
