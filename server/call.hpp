#pragma once
// One request on its way through the checks, a handler and the ledger, and how it is answered.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <variant>

#include "server/body_fields.hpp"
#include "server/ledger.hpp"
#include "server/store.hpp"

namespace Server {

struct Request {
    std::string path;                            // the request target, e.g. "/api/user/login"
    // The headers the API reads (Api::ReadsHeader) and the trusted proxy's, by their lower-case
    // names; of a repeated one, the last.
    std::vector<std::pair<std::string, std::string>> headers;
    const std::string* FindHeader(std::string_view name) const {
        for (const auto& [n, v] : headers)
            if (n == name) return &v;
        return nullptr;
    }
    /// Sets `name` (lower-case) to `value`, replacing an earlier one of that name.
    void SetHeader(std::string name, std::string value) {
        for (auto& [n, v] : headers)
            if (n == name) {
                v = std::move(value);
                return;
            }
        headers.emplace_back(std::move(name), std::move(value));
    }
    std::string body;
    std::string source;                          // the client's address (peer or trusted proxy header)
};

/// Sends the answer of one request: `build` runs on the connection's own thread, so that the
/// JSON of an answer is never written on a store thread. Called exactly once, from any thread.
using Respond = std::function<void(std::function<Reply()> build)>;

struct Call {
    std::string endpoint;
    Request request;
    BodyFields body;
    Respond respond;
    // The fields of RequestParams (every endpoint but register and login).
    std::string id, username, paymentMethod, paymentAccount;
    double point = 0;
    std::string idemKey, bodyHash;
    // A credit's place in its installation's sequence ("" and 0: none); a balance read's stream.
    std::string stream;
    long long sequence = 0;

    AccountRef account() const { return {id, username}; }
    void Answer(Reply r) const {
        respond([r = std::move(r)]() mutable { return std::move(r); });
    }
    // Frees what the checks read, here on the network thread: what is left of a call is
    // released on a store thread, where freeing memory of another thread's heap is slow.
    // The source address stays: the rate limits read it later.
    void Release() {
        request.headers.clear();
        std::string().swap(request.body);
        body = BodyFields();
    }
    const std::string& Header(std::string_view name) const {
        static const std::string none;
        const std::string* v = request.FindHeader(name);
        return v ? *v : none;
    }
    bool HasHeader(std::string_view name) const { return request.FindHeader(name) != nullptr; }
};

/// Sends a ledger's result: the value through `build`, or the refusal or failure as it is.
template <class T, class B>
void AnswerWith(const Call& call, Result<T> result, B build) {
    if (auto* failure = std::get_if<Reply>(&result)) return call.Answer(std::move(*failure));
    call.respond([value = std::move(std::get<T>(result)), build = std::move(build)]() mutable { return build(value); });
}

}  // namespace Server
