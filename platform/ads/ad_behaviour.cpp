/*
 * Reads the settings that steer simulated ads and decides from them how a single ad request ends.
 * FromJson starts from the defaults and replaces just the fields that are given, throwing on the
 * first bad one. Draw rolls an outcome from the rates, while Next puts queued outcomes ahead of
 * such a roll. The caller owns the random generator, so the same seed and the same order of calls
 * repeat the same draws.
 */
#include "platform/ads/ad_behaviour.hpp"

#include <stdexcept>

namespace {

double Number(const nlohmann::json& ads, const char* key, double fallback, double min, double max) {
    if (!ads.contains(key)) return fallback;
    const auto& v = ads.at(key);
    if (!v.is_number()) throw std::runtime_error(std::string("ads.") + key + " must be a number");
    double d = v.get<double>();
    // Negated so that NaN, for which both comparisons are false, is refused as well.
    if (!(d >= min && d <= max))
        throw std::runtime_error(std::string("ads.") + key + " must lie between " + std::to_string(min) + " and " +
                                 std::to_string(max));
    return d;
}

}  // namespace

AdBehaviour AdBehaviour::FromJson(const nlohmann::json& ads) {
    AdBehaviour b;
    if (ads.is_null()) return b;
    if (!ads.is_object()) throw std::runtime_error("ads must be an object");
    b.fillRate = Number(ads, "fillRate", b.fillRate, 0, 1);
    b.loadLatencySeconds = Number(ads, "loadLatencySeconds", b.loadLatencySeconds, 0, 3600);
    b.initLatencySeconds = Number(ads, "initLatencySeconds", b.initLatencySeconds, 0, 3600);
    b.videoSeconds = Number(ads, "videoSeconds", b.videoSeconds, 0.1, 3600);
    b.completionRate = Number(ads, "completionRate", b.completionRate, 0, 1);
    b.retryFirstSeconds = Number(ads, "retryFirstSeconds", b.retryFirstSeconds, 0.01, 3600);
    // Read after retryFirstSeconds, which is the lower bound for a given maximum.
    b.retryMaxSeconds = Number(ads, "retryMaxSeconds", b.retryMaxSeconds, b.retryFirstSeconds, 86400);
    if (ads.contains("offline")) {
        if (!ads.at("offline").is_boolean()) throw std::runtime_error("ads.offline must be true or false");
        b.offline = ads.at("offline").get<bool>();
    }
    if (ads.contains("networks")) {
        const auto& list = ads.at("networks");
        if (!list.is_array() || list.empty()) throw std::runtime_error("ads.networks must be a non-empty list");
        // A given list replaces the default network instead of adding to it.
        b.networks.clear();
        for (const auto& n : list) {
            if (!n.is_object() || !n.contains("name") || !n.at("name").is_string())
                throw std::runtime_error("each of ads.networks needs a \"name\"");
            AdNetwork net{n.at("name").get<std::string>(), Number(n, "weight", 1.0, 0, 1e9)};
            b.networks.push_back(net);
        }
    }
    return b;
}

AdOutcome AdBehaviour::Draw(std::mt19937_64& rng) const {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    AdOutcome o;
    o.latencySeconds = loadLatencySeconds;
    // Offline answers before any random number is drawn and leaves the network name empty.
    if (offline) {
        o.fill = false;
        o.error = "Network error: the device is offline";
        return o;
    }
    // unit gives 0 up to but not including 1, so with the strict comparison a rate of 0 never
    // fills and a rate of 1 always does.
    o.fill = unit(rng) < fillRate;
    std::vector<double> weights;
    for (const AdNetwork& n : networks) weights.push_back(n.weight);
    // Weights count relative to their sum: 1 and 3 give 25% and 75%.
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    o.network = networks.empty() ? "Admob" : networks[pick(rng)].name;
    // A viewer who leaves does so within the first 90%: under 13.5 s of a 15 s video. Otherwise
    // watchSeconds stays negative, which means to the end.
    if (unit(rng) >= completionRate) o.watchSeconds = unit(rng) * videoSeconds * 0.9;
    return o;
}

AdOutcome ScriptedOutcomes::Next(const AdBehaviour& behaviour, std::mt19937_64& rng) {
    if (queue_.empty()) return behaviour.Draw(rng);
    AdOutcome o = std::move(queue_.front());
    queue_.pop_front();
    // An outcome queued without a network takes the first one, with no draw, so rng is left
    // untouched.
    if (o.network.empty()) o.network = behaviour.networks.empty() ? "Admob" : behaviour.networks.front().name;
    return o;
}
