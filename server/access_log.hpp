#pragma once
// The service's log on standard output: the start-up line, warnings, and one access line per
// request, a JSON object: {"time":..., "id": the request id, "route", "status", "code", "ms"}. Lines are gathered in memory and
// written by a background thread at most 10 times a second, so that logging costs a request no
// system call. Never give it an account id, a password, a key or a full payout number.
// Thread-safe.
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Server {

class AccessLog {
public:
    /// `access` false drops the access lines (--quiet); other lines are always written.
    explicit AccessLog(bool access);
    ~AccessLog();  // writes what is left
    /// One request: `endpoint` is a known route's name (never the raw target); `requestId` is
    /// the id the answer carried in X-Request-Id (letters, digits, '-', '_', '.' only).
    void Access(std::string_view endpoint, int http, int code, double milliseconds, std::string_view requestId);
    /// A line of its own, written at once (start-up, warnings).
    void Line(const std::string& text);
    bool access() const { return access_; }

private:
    void Run();
    void Flush(std::unique_lock<std::mutex>& lock);
    bool access_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace Server
