/*
 * Stands between a client and a loopback server and spoils chosen exchanges: a request can be kept
 * from the server, or its answer dropped, replaced or delayed. One thread serves connections one
 * after another, while the test sets the script and reads the records from its own thread, so the
 * mutex guards all of that shared state.
 */
#include "tests/support/relay_proxy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/loopback_socket.hpp"

namespace {
std::string Body(const std::string& message) {
    auto at = message.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : message.substr(at + 4);
}
}  // namespace

RelayProxy::RelayProxy(unsigned short targetPort) : target_(targetPort) {
    // Done before the thread starts, because Serve polls this socket and the port must be known
    // once the constructor returns.
    listenFd_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

RelayProxy::~RelayProxy() {
    // The order matters: the thread uses listenFd_ until it has joined, so the socket is closed
    // last. An idle thread notices the flag within about 50 ms.
    stop_ = true;
    thread_.join();
    close(listenFd_);
}

// Starts the new script from its first step; once the steps are used up, `then` applies to the
// requests that follow.
void RelayProxy::Script(std::vector<Step> steps, Step then) {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_ = std::move(steps);
    then_ = then;
    next_ = 0;
}

void RelayProxy::ScriptOnly(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    scriptedPath_ = path;
}

std::string RelayProxy::Answer(int status, const std::string& body) {
    // Announces the close, since Serve closes the connection after one exchange.
    return "HTTP/1.1 " + std::to_string(status) + " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::vector<std::string> RelayProxy::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<std::string> RelayProxy::answers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
}

void RelayProxy::Serve() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        Relay(fd);
        close(fd);
    }
}

void RelayProxy::Relay(int client) {
    std::string request = ReadHttpMessage(client, 5000);
    if (request.empty()) return;
    Step step;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The space after the path makes the match exact: "/a" does not match a request for
        // "/a/b".
        bool scripted = scriptedPath_.empty() || request.rfind("POST " + scriptedPath_ + " ", 0) == 0;
        // A request outside the scripted path gets a default Step and uses up none of the script.
        step = !scripted ? Step{} : next_ < steps_.size() ? steps_[next_++] : then_;
        requests_.push_back(request);
        if (step.fate == Fate::Unreachable) {
            // An empty entry keeps answers_ in line with requests_, index by index.
            answers_.emplace_back();
            return;
        }
    }
    int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(target_);
    std::string answer;
    if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        WriteAll(server, request);
        answer = ReadHttpMessage(server, 5000);  // the server has committed by the time it answers
    }
    close(server);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Records what the server really answered, even if the client is about to get something
        // else or nothing.
        answers_.push_back(Body(answer));
    }
    // The server has already handled the request, but the client only sees its connection close.
    if (step.fate == Fate::Drop) return;
    if (step.fate == Fate::Replace) answer = step.replacement;
    // The delay is slept in 5 ms pieces that watch stop_, so a long one does not hold up the
    // destructor.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.delayMs);
    while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WriteAll(client, answer);
}
