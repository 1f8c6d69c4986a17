/*
 * Turns the settings JSON into checked addresses, key pairs, timeout and device-token ranges, and
 * throws at the first fault. FromJson walks the document through small helpers that fetch one
 * member, check it and return it. Each helper is given the dotted prefix of its parent, so that a
 * message names the full field, as in "deviceTokens.a.min must be a whole number". The settings
 * are returned only once the whole walk has passed.
 */
#include "account/backend_settings.hpp"

#include <cmath>
#include <stdexcept>

namespace Match3 {

namespace {
[[noreturn]] void Refuse(const std::string& field, const std::string& why) {
    throw std::runtime_error(field + " " + why);
}

// Returns a reference into the caller's document, so the document must outlive it. The presence
// check has to come first: the const operator[] of nlohmann::json is undefined for a missing key.
const nlohmann::json& Member(const nlohmann::json& parent, const std::string& path, const char* key) {
    if (!parent.is_object() || !parent.contains(key)) Refuse(path + key, "is missing");
    return parent[key];
}

std::string Text(const nlohmann::json& parent, const std::string& path, const char* key) {
    const auto& v = Member(parent, path, key);
    if (!v.is_string() || v.get<std::string>().empty()) Refuse(path + key, "must be a non-empty text");
    return v.get<std::string>();
}

int Integer(const nlohmann::json& parent, const std::string& path, const char* key) {
    const auto& v = Member(parent, path, key);
    if (!v.is_number_integer()) Refuse(path + key, "must be a whole number");
    // An unsigned value too large for long long turns negative here and is refused by the lower
    // bound; the upper bound keeps the cast to int exact.
    long long i = v.get<long long>();
    if (i < 0 || i > 1000000000) Refuse(path + key, "must lie between 0 and 1000000000");
    return static_cast<int>(i);
}
}  // namespace

BackendSettings BackendSettings::FromJson(const nlohmann::json& doc) {
    BackendSettings s;
    const auto& b = Member(doc, "", "backend");
    // Both blocks must be complete, whichever one useLive selects.
    for (auto [name, target] : {std::pair{"live", &s.live}, std::pair{"development", &s.development}}) {
        std::string path = std::string("backend.") + name + ".";
        const auto& e = Member(b, "backend.", name);
        *target = {Text(e, path, "baseUrl"), Text(e, path, "keyId"), Text(e, path, "keySecret")};
        const std::string& url = target->baseUrl;
        // rfind from position 0 tests only the beginning of the text. back() needs a non-empty
        // string, which Text has ensured.
        if ((url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) || url.back() != '/')
            Refuse(path + "baseUrl", "must be an http:// or https:// address ending in /");
    }
    // Production is the default: a deployment that forgets the switch must not talk to a test server.
    if (b.contains("useLive")) {
        if (!b["useLive"].is_boolean()) Refuse("backend.useLive", "must be true or false");
        s.useLive = b["useLive"].get<bool>();
    }
    if (b.contains("timeoutSeconds")) {
        const auto& t = b["timeoutSeconds"];
        if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() <= 0 || t.get<double>() > 300)
            Refuse("backend.timeoutSeconds", "must be a number of seconds above 0 and at most 300");
        s.timeoutSeconds = t.get<double>();
    }
    const char* names[6] = {"a", "b", "c", "d", "e", "f"};
    const auto& tokens = Member(doc, "", "deviceTokens");
    for (int i = 0; i < 6; ++i) {
        std::string path = std::string("deviceTokens.") + names[i] + ".";
        const auto& t = Member(tokens, "deviceTokens.", names[i]);
        std::string letter = Text(t, path, "letter");
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') Refuse(path + "letter", "must be one capital letter A to Z");
        DeviceTokenRange r{letter[0], Integer(t, path, "min"), Integer(t, path, "max")};
        // The numbers have three to five digits.
        if (r.min < 100 || r.max > 100000 || r.min >= r.max)
            Refuse(path + "min", "and max must give a range [min, max) with 100 <= min < max <= 100000");
        for (int j = 0; j < i; ++j) {
            const DeviceTokenRange& o = s.tokens[static_cast<std::size_t>(j)];
            // Half-open ranges overlap when each starts before the other ends: [100, 200) and
            // [200, 300) pass, since 200 < 200 is false, while [100, 201) and [200, 300) are
            // refused.
            if (r.min < o.max && o.min < r.max)
                Refuse(path + "min", std::string("and max overlap the range of deviceTokens.") + names[j]);
        }
        s.tokens[static_cast<std::size_t>(i)] = r;
    }
    return s;
}

}  // namespace Match3
