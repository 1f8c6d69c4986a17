#pragma once
// HTTP POST on Boost.Beast (TLS through OpenSSL), driven from the frame loop: Post() starts a
// transfer and returns a future that a routine awaits; Poll() (once a frame) moves transfers on
// without blocking. Headers go out in the given order after Host, Content-Length last; nothing
// else is added. TLS certificates are verified. The answer is the HTTP status with the body:
// a failed connection, an error or a time-out give status 0 and the empty text. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/routine.hpp"

/// What came back for one request.
struct HttpAnswer {
    int status = 0;    // the HTTP status; 0: no answer (no connection, a time-out, cut off)
    std::string body;  // empty when status is 0
};

class HttpClient {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    /// An answer longer than this is cut off and counts as no answer.
    static constexpr std::size_t kMaxAnswerBytes = 1 << 20;
    /// Time-outs outside (0, kMaxTimeoutSeconds] are replaced by the default.
    static constexpr double kMaxTimeoutSeconds = 300, kDefaultTimeoutSeconds = 30;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Future<HttpAnswer> Post(const std::string& url, const std::string& body, const Headers& headers,
                             double timeoutSeconds);
    /// Moves the running transfers on and completes the finished ones.
    void Poll() { Advance(); }  // once a frame; cheap when nothing is under way
    int running() const { return running_; }
    /// Blocks until a running transfer has something to do, for at most maxMilliseconds (at once
    /// when none runs). For loops that have nothing else to do while they wait for an answer.
    void WaitForActivity(int maxMilliseconds);

private:
    void Advance();

    struct Impl;  // the sockets and the TLS context stay out of this header
    std::unique_ptr<Impl> impl_;
    int running_ = 0;  // transfers under way (the size of impl_'s map)
};
