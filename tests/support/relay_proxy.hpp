#pragma once
// A loopback HTTP relay in front of a real server, for answers a real server would not give:
// each request is passed on whole and the server's whole answer read back; then, as scripted,
// the answer is passed to the client (after an optional delay) or dropped by closing the
// connection, as when a network fails after the server has committed; or replaced by another
// answer, as from a proxy that fails after the server has committed; or the request is not passed
// on at all, as when the server cannot be reached. One request per connection.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RelayProxy {
public:
    enum class Fate { Pass, Drop, Replace, Unreachable };
    struct Step {
        Step(Fate f = Fate::Pass, int delay = 0, std::string replaced = {})
            : fate(f), delayMs(delay), replacement(std::move(replaced)) {}
        Fate fate;
        int delayMs;              // before the answer is passed on
        std::string replacement;  // Replace: the whole HTTP answer sent instead of the server's
    };

    explicit RelayProxy(unsigned short targetPort);
    ~RelayProxy();
    unsigned short port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/"; }
    /// Relays to another port from the next request on (a restarted server).
    void SetTarget(unsigned short port) { target_ = port; }
    /// The fates of the next requests, in order; once they are used up, `then` for every one.
    void Script(std::vector<Step> steps, Step then);
    void Script(std::vector<Step> steps) { Script(std::move(steps), Step{}); }
    /// From now on the script applies only to requests for `path` (e.g. "/api/addpoint"); the
    /// others pass. Empty: to every request.
    void ScriptOnly(const std::string& path);
    /// An HTTP answer of `status` with a JSON body, for Fate::Replace.
    static std::string Answer(int status, const std::string& body);
    /// The raw requests relayed so far (request line, headers and body).
    std::vector<std::string> requests();
    /// The bodies of the server's answers, dropped ones included.
    std::vector<std::string> answers();

private:
    void Serve();
    void Relay(int client);
    std::atomic<unsigned short> target_;
    int listenFd_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Step> steps_;
    Step then_;
    std::size_t next_ = 0;
    std::string scriptedPath_;
    std::vector<std::string> requests_, answers_;
    std::thread thread_;
};
