/*
 * Takes a request through its checks to the handler of its route. Handle tests the path prefix,
 * the key pair and the device tokens before it parses the body, then finds the route and, except
 * for register and login, reads the account fields. A check that fails answers the call itself and
 * returns false, so its caller only has to return. The call is held by a shared_ptr, which
 * handlers can pass on to work that outlives Handle.
 */
#include "server/api.hpp"

#include <cmath>

#include "protocol/endpoints.hpp"
#include "server/field_checks.hpp"
#include "server/passwords.hpp"
#include "server/replies.hpp"

namespace Server {

// Members are built in the order they are declared, so settings_ is ready when tokens_ and money_
// are made from it. They must take the member, as the parameter has been moved from.
Api::Api(Settings settings, Ledger& ledger, HashPool& hashing)
    : settings_(std::move(settings)), ledger_(ledger), tokens_(settings_), accounts_(ledger, hashing), money_(settings_, ledger) {
    using namespace Protocol::Endpoint;
    // The lambdas capture nothing, which lets them convert to the plain function pointer Route;
    // the Api comes in as an argument instead.
    routes_ = {{kRegister, [](Api& a, const std::shared_ptr<Call>& c) { a.accounts_.Register(c); }},
               {kLogin, [](Api& a, const std::shared_ptr<Call>& c) { a.accounts_.Login(c); }},
               {kAddPoint, [](Api& a, const std::shared_ptr<Call>& c) { a.money_.AddPoint(c); }},
               {kRedeem, [](Api& a, const std::shared_ptr<Call>& c) { a.money_.Redeem(c); }},
               {kUserTransactions, [](Api& a, const std::shared_ptr<Call>& c) { a.money_.Transactions(c); }},
               {kTransactions, [](Api& a, const std::shared_ptr<Call>& c) { a.money_.PublicTransactions(c); }},
               {kUpdatePaymentOptions, [](Api& a, const std::shared_ptr<Call>& c) { a.money_.UpdatePaymentOptions(c); }},
               {kBalance, [](Api& a, const std::shared_ptr<Call>& c) { a.money_.Balance(c); }}};
}

// The view returned for a route points into the key held by routes_, not into `path`, so it stays
// valid after the request is gone, as long as this Api lives.
std::string_view Api::EndpointName(const std::string& path) const {
    if (path == "/healthz") return "healthz";
    if (path.rfind(settings_.basePath, 0) == 0) {
        auto it = routes_.find(std::string_view(path).substr(settings_.basePath.size()));
        if (it != routes_.end()) return it->first;
    }
    return "unknown";
}

// A header that a check here starts to read must be added to this list too, or it will not reach
// the call. The comparison is exact, so the name must already be in lower case.
bool Api::ReadsHeader(std::string_view name) {
    // The key pair and device tokens, x-api-a to x-api-f, and the replay headers.
    return (name.size() == 7 && name.substr(0, 6) == "x-api-") || name == "idempotency-key" || name == "credit-stream" ||
           name == "credit-sequence";
}

void Api::Expire() { ledger_.Expire(); }

bool Api::Authenticate(const Call& call) const {
    // The game's key pair, compared in constant time against every accepted pair.
    const std::string &keyId = call.Header("x-api-b"), &keySecret = call.Header("x-api-d");
    bool keyOk = false;
    // The plain & and |= do not short-circuit, so every pair is compared in full even after a
    // match. Id and secret must match within one pair: the id of one with the secret of another is
    // refused.
    for (const auto& [id, secret] : settings_.keyPairs) keyOk |= SameSecret(keyId, id) & SameSecret(keySecret, secret);
    if (!keyOk) {
        call.Answer(ErrorReply(401, 4001, "unknown key pair"));
        return false;
    }
    static const char* const tokenHeaders[4] = {"x-api-a", "x-api-c", "x-api-e", "x-api-f"};
    // The index is the place of the header's last letter in the alphabet from 0: a is 0, c is 2, e
    // is 4, f is 5. The places 1 and 3 are b and d, which carry the key pair.
    static const int tokenIndex[4] = {0, 2, 4, 5};
    for (int i = 0; i < 4; ++i)
        if (!tokens_.Valid(tokenIndex[i], call.Header(tokenHeaders[i]))) {
            call.Answer(ErrorReply(401, 4002, "bad device token"));
            return false;
        }
    return true;
}

void Api::Handle(Request request, Respond respond) {
    auto call = std::make_shared<Call>();
    call->respond = std::move(respond);
    const std::string& base = settings_.basePath;
    if (request.path.rfind(base, 0) != 0) return call->Answer(ErrorReply(404, 4040, "no such endpoint"));
    // Copied out before the request is moved into the call on the next line.
    call->endpoint = request.path.substr(base.size());
    call->request = std::move(request);
    if (!Authenticate(*call)) return;

    if (!call->body.Parse(call->request.body)) return call->Answer(ErrorReply(400, 4000, "the body must be a JSON object"));
    auto route = routes_.find(call->endpoint);
    if (route == routes_.end()) return call->Answer(ErrorReply(404, 4040, "no such endpoint"));
    // Register and login have no account to name yet; their handlers read the user name and
    // password from the body and release the call themselves.
    if (call->endpoint != Protocol::Endpoint::kRegister && call->endpoint != Protocol::Endpoint::kLogin) {
        if (!ReadAccountFields(*call)) return;
        // Comes after ReadAccountFields, which still needs the request's headers and its raw body
        // for the hash.
        call->Release();
    }
    route->second(*this, call);
}

bool Api::ReadAccountFields(Call& c) const {
    // Every other endpoint names the account by id and user name.
    auto refuse = [&c](int http, int code, const char* message) {
        c.Answer(ErrorReply(http, code, message));
        return false;
    };
    std::string appVersion, email;
    if (!TextField(c.body, "id", c.id) || !TextField(c.body, "username", c.username) ||
        !TextField(c.body, "paymentMethod", c.paymentMethod) || !TextField(c.body, "paymentAccount", c.paymentAccount) ||
        !TextField(c.body, "appVersion", appVersion) || !TextField(c.body, "email", email))
        return refuse(400, 4000, "wrong type of a field");
    // appVersion and email are checked like the other texts but not kept in the call.
    for (const std::string* text : {&c.id, &c.username, &c.paymentMethod, &c.paymentAccount, &appVersion, &email})
        if (HasControlByte(*text)) return refuse(400, 4000, "a text field holds a control character");
    if (c.id.empty() || c.username.empty()) return refuse(401, 4006, "unknown account");
    // An absent point is accepted and leaves the call's own initial value, which the range check
    // below then tests as well.
    const BodyFields::Field& point = c.body.Get("point");
    if (point.kind != BodyFields::Kind::Absent) {
        if (point.kind != BodyFields::Kind::Number) return refuse(400, 4000, "point must be a number");
        c.point = point.number;
    }
    // The finite test is needed beside the comparison, since NaN < 0 is false and would pass.
    if (!std::isfinite(c.point) || c.point < 0) return refuse(400, 4001, "point must be a finite number, 0 or more");
    c.idemKey = c.Header("idempotency-key");
    if (c.idemKey.size() > 128) return refuse(400, 4000, "Idempotency-Key is too long");
    if (!c.idemKey.empty()) c.bodyHash = Md5Hex(c.request.body);  // only replays need it
    // A credit names its stream and sequence together or not at all; a balance read may name
    // its stream. Other endpoints do not read them.
    bool credit = c.endpoint == Protocol::Endpoint::kAddPoint, balance = c.endpoint == Protocol::Endpoint::kBalance;
    bool hasStream = c.HasHeader("credit-stream"), hasSequence = c.HasHeader("credit-sequence");
    // A credit with just one of the two headers must enter this block to be refused inside it. A
    // balance read that sends only a sequence skips it, and the sequence is ignored.
    if ((credit && (hasStream || hasSequence)) || (balance && hasStream)) {
        if (credit && hasStream != hasSequence) return refuse(400, 4000, "Credit-Stream and Credit-Sequence go together");
        c.stream = c.Header("credit-stream");
        if (!ValidStream(c.stream)) return refuse(400, 4000, "Credit-Stream must be 32 lowercase hexadecimal digits");
        if (credit && !ParseSequence(c.Header("credit-sequence"), c.sequence))
            return refuse(400, 4000, "Credit-Sequence must be a whole number from 1 to 9007199254740991");
    }
    return true;
}

}  // namespace Server
