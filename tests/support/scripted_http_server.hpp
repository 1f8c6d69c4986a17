#pragma once
// A loopback HTTP server that answers each request with a scripted body (after an optional delay)
// and records what it received: raw header lines in order and the body. For answers a real server
// would not give (bodies that are not JSON, slow answers, odd codes).
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedHttpServer {
public:
    struct Received {
        std::string requestLine;
        std::vector<std::string> headerLines;  // in the order they came, "Name: value"
        std::string body;
    };
    ScriptedHttpServer();
    ~ScriptedHttpServer();
    unsigned short port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/"; }
    /// The next answers, in order; the last one repeats.
    void Answer(std::string body, int delayMs = 0);
    /// The HTTP status of every answer from now on (200 unless told).
    void Status(int status) { status_ = status; }
    std::vector<Received> received();

private:
    void Serve();
    int listenFd_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<std::string, int>> answers_;
    std::atomic<int> status_{200};
    std::size_t next_ = 0;
    std::vector<Received> received_;
    std::thread thread_;
};
