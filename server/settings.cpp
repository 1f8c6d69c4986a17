/*
 * Turns the JSON settings file into a Settings value, or throws a std::runtime_error at the first
 * value that does not pass. LoadSettings parses the text, then hands the document to one function
 * per top-level object, and each of them fills its part of the same Settings. They share a Reader,
 * which does the type and range checks and words the errors. The backend and deviceTokens objects
 * are required. The server object and each key in it may be left out, and the field then keeps the
 * value a fresh Settings has.
 */
#include "server/settings.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace Server {

namespace {

using Json = nlohmann::json;

// Caps at this size keep every sum of hundredths far inside 64 bits.
constexpr double kMaxBeans = 1e9;
// Device-token numbers have three to five digits; the server keeps a digest of each.
constexpr long long kMinTokenNumber = 100, kMaxTokenNumber = 100000;

// Holds a reference to the path, not a copy, so a Reader must not outlive the string it was made
// from.
struct Reader {
    const std::string& file;
    // Never returns, so the callers need no return or else after a failed check: the code below
    // one may rely on it.
    [[noreturn]] void Fail(const std::string& field, const std::string& what) const {
        throw std::runtime_error(file + ": " + field + " " + what);
    }
    // `prefix` carries its own trailing dot: "backend.live." and "keyId" give "backend.live.keyId"
    // in the message.
    std::string Text(const Json& parent, const std::string& prefix, const char* name) const {
        // The order matters here and in the checks below: operator[] on a const Json must not be
        // given a key that is absent.
        if (!parent.contains(name)) Fail(prefix + name, "is missing");
        if (!parent[name].is_string()) Fail(prefix + name, "must be a text");
        return parent[name].get<std::string>();
    }
    double Number(const Json& j, const std::string& field, double min, double max) const {
        if (!j.is_number()) Fail(field, "must be a number");
        double v = j.get<double>();
        // Both bounds are allowed values. NaN compares false with either bound, so the range test
        // alone would let it through.
        if (!std::isfinite(v) || v < min || v > max) {
            std::ostringstream range;
            range << "is " << v << "; it must be from " << min << " to " << max;
            Fail(field, range.str());
        }
        return v;
    }
    long long Integer(const Json& j, const std::string& field, long long min, long long max) const {
        // A number written with a fraction or an exponent, even 5.0, is parsed as floating point
        // and refused here.
        if (!j.is_number_integer()) Fail(field, "must be a whole number");
        // Must come before the signed read: 18446744073709551615 would turn into -1 there, and the
        // message would name a number that is not in the file. The cast of `max` relies on callers
        // passing one that is not negative.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(max))
            Fail(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
        long long v = j.get<long long>();
        if (v < min || v > max)
            Fail(field, "is " + std::to_string(v) + "; it must be from " + std::to_string(min) + " to " + std::to_string(max));
        return v;
    }
};

}  // namespace

namespace {

// backend.live and backend.development: the accepted key pairs, and the API's path.
void ReadBackend(const Json& doc, const Reader& r, Settings& s) {
    if (!doc.contains("backend") || !doc["backend"].is_object()) r.Fail("backend", "must be an object with live and development");
    const Json& backend = doc["backend"];
    // Either block may be absent, but not both: the check after the loop wants at least one pair.
    for (const char* which : {"live", "development"}) {
        if (!backend.contains(which)) continue;
        std::string prefix = std::string("backend.") + which + ".";
        const Json& b = backend[which];
        // Cuts the trailing dot, so that the message names "backend.live" and not "backend.live.".
        if (!b.is_object()) r.Fail(prefix.substr(0, prefix.size() - 1), "must be an object");
        std::string id = r.Text(b, prefix, "keyId"), secret = r.Text(b, prefix, "keySecret");
        // Pairs of name and pointer, so that one loop checks both texts without copying them.
        for (const auto& [field, value] : {std::pair{"keyId", &id}, std::pair{"keySecret", &secret}}) {
            if (value->empty() || value->size() > 256) r.Fail(prefix + field, "must be 1 to 256 characters");
            for (unsigned char c : *value)
                if (c < 0x21 || c > 0x7E) r.Fail(prefix + field, "must be printable ASCII without spaces");
        }
        s.keyPairs.emplace_back(id, secret);
        // Only the development block sets the path; without it basePath stays as Settings made it.
        if (std::string(which) == "development") {
            // The path part of the base URL, e.g. "/api/" of "http://127.0.0.1:8765/api/".
            std::string url = r.Text(b, prefix, "baseUrl");
            auto scheme = url.find("://");
            if (scheme == std::string::npos) r.Fail(prefix + "baseUrl", "must be an http:// or https:// address");
            auto slash = url.find('/', scheme + 3);
            s.basePath = slash == std::string::npos ? "/" : url.substr(slash);
            if (s.basePath.back() != '/') r.Fail(prefix + "baseUrl", "must end in /");
        }
    }
    if (s.keyPairs.empty()) r.Fail("backend", "has no key pair: add backend.live or backend.development");
}

// deviceTokens.a to f: six ranges that do not overlap.
void ReadDeviceTokens(const Json& doc, const Reader& r, Settings& s) {
    if (!doc.contains("deviceTokens") || !doc["deviceTokens"].is_object()) r.Fail("deviceTokens", "must be an object with a to f");
    const char* names[6] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) {
        std::string prefix = std::string("deviceTokens.") + names[i];
        if (!doc["deviceTokens"].contains(names[i]) || !doc["deviceTokens"][names[i]].is_object()) r.Fail(prefix, "is missing");
        const Json& t = doc["deviceTokens"][names[i]];
        std::string letter = r.Text(t, prefix + ".", "letter");
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') r.Fail(prefix + ".letter", "must be one capital letter A to Z");
        if (!t.contains("min")) r.Fail(prefix + ".min", "is missing");
        if (!t.contains("max")) r.Fail(prefix + ".max", "is missing");
        // `max` is exclusive, so it may be one higher than the largest number: 100000 as `max`
        // admits 99999 as the last one.
        long long min = r.Integer(t["min"], prefix + ".min", kMinTokenNumber, kMaxTokenNumber - 1);
        long long max = r.Integer(t["max"], prefix + ".max", kMinTokenNumber + 1, kMaxTokenNumber);
        if (min >= max) r.Fail(prefix, "has min " + std::to_string(min) + " not below max " + std::to_string(max) + " (the range is [min, max))");
        s.tokens[static_cast<std::size_t>(i)] = {letter[0], min, max};
    }
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            const auto &a = s.tokens[static_cast<std::size_t>(i)], &b = s.tokens[static_cast<std::size_t>(j)];
            // Half-open ranges may touch: [100, 200) and [200, 300) pass, because 200 < 200 is
            // false, while [100, 201) and [200, 300) share 200 and are refused. The letters play
            // no part, so ranges with different letters may not overlap either.
            if (a.min < b.max && b.min < a.max)
                r.Fail(std::string("deviceTokens.") + names[i], std::string("overlaps deviceTokens.") + names[j] + "; the six ranges must not overlap");
        }
}

// The "server" object: limits, timeouts and the proxy header, each checked against its range.
void ReadServer(const Json& sv, const Reader& r, Settings& s, const std::string& path) {
    if (!sv.is_object()) r.Fail("server", "must be an object");
    // `out` takes the type of the field it is given, and the value is cast to that type unchecked:
    // the bounds passed must fit the field.
    auto integer = [&](const char* name, auto& out, long long min, long long max) {
        if (sv.contains(name)) out = static_cast<std::remove_reference_t<decltype(out)>>(r.Integer(sv[name], std::string("server.") + name, min, max));
    };
    auto number = [&](const char* name, double& out, double min, double max) {
        if (sv.contains(name)) out = r.Number(sv[name], std::string("server.") + name, min, max);
    };
    integer("redeemMinimum", s.redeemMinimum, 1, static_cast<long long>(kMaxBeans));
    // The smallest cap is 0.01, one hundredth of a bean, the unit the ledger counts in.
    number("creditCapPerRequest", s.creditCapPerRequest, 0.01, kMaxBeans);
    number("creditCapPerDay", s.creditCapPerDay, 0.01, kMaxBeans);
    integer("lockoutFailures", s.lockoutFailures, 1, 1000);
    integer("lockoutSeconds", s.lockoutSeconds, 1, 30LL * 86400);
    // An upper limit: Serve may lower it to fit the fd limit, though not below 16, the least
    // accepted here.
    integer("maxConnections", s.maxConnections, 16, 1000000);
    integer("idleSeconds", s.idleSeconds, 1, 3600);
    integer("idempotencyRetentionSeconds", s.idempotencyRetentionSeconds, 1, 90LL * 86400);
    integer("registrationsPerAddressPerHour", s.registrationsPerAddressPerHour, 0, 1000000);
    integer("loginsPerAddressPerMinute", s.loginsPerAddressPerMinute, 0, 1000000);
    integer("redemptionsPerPayoutNumberPerDay", s.redemptionsPerPayoutNumberPerDay, 0, 1000000);
    integer("passwordHashQueue", s.passwordHashQueue, 1, 100000);
    integer("postgresPoolSize", s.postgresPoolSize, 1, 64);
    integer("postgresCreditLanes", s.postgresCreditLanes, 0, 64);
    integer("postgresLockTimeoutMs", s.postgresLockTimeoutMs, 1, 600000);
    integer("postgresStatementTimeoutMs", s.postgresStatementTimeoutMs, 1, 600000);
    integer("shutdownSeconds", s.shutdownSeconds, 0, 600);
    if (sv.contains("trustedProxyHeader")) {
        s.trustedProxyHeader = r.Text(sv, "server.", "trustedProxyHeader");
        // By reference, because the loop also rewrites the name in place: "X-Forwarded-For" is
        // stored as "x-forwarded-for". Header names do not depend on case, so nothing is lost.
        for (auto& c : s.trustedProxyHeader) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                r.Fail("server.trustedProxyHeader", "must be a header name such as X-Forwarded-For");
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    // Keep in step with the names read above: a setting missing here still takes effect, but is
    // reported as ignored.
    static const std::set<std::string> known = {
        "redeemMinimum", "creditCapPerRequest", "creditCapPerDay", "lockoutFailures", "lockoutSeconds", "maxConnections",
        "idleSeconds", "idempotencyRetentionSeconds", "registrationsPerAddressPerHour", "loginsPerAddressPerMinute",
        "redemptionsPerPayoutNumberPerDay", "passwordHashQueue", "postgresPoolSize", "postgresCreditLanes",
        "postgresLockTimeoutMs", "postgresStatementTimeoutMs", "shutdownSeconds", "trustedProxyHeader"};
    // An unknown key only warns, so a mistyped name leaves its setting at the default. Keys that
    // begin with an underscore, such as "_note", pass silently.
    for (auto it = sv.begin(); it != sv.end(); ++it)
        if (!known.count(it.key()) && it.key().rfind('_', 0) != 0)
            std::cerr << "match3-server: warning: " << path << ": server." << it.key()
                      << " is not a server setting and is ignored (a typing error?)\n";
}

}  // namespace

Settings LoadSettings(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open the settings file " + path + "; pass --config FILE");
    std::stringstream buf;
    buf << in.rdbuf();
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception, so broken text, an empty file and a top-level array all end in the one message
    // below.
    auto doc = Json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) throw std::runtime_error(path + " is not a JSON object");
    Reader r{path};
    Settings s;
    ReadBackend(doc, r, s);
    ReadDeviceTokens(doc, r, s);
    // Leaving "server" out is fine, but "server": null is present without being an object and is
    // refused.
    if (doc.contains("server")) ReadServer(doc["server"], r, s, path);
    return s;
}

}  // namespace Server
