#include "tests/support/relay_proxy.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace {
// Reads one HTTP message (headers and a Content-Length body) or until the peer closes.
std::string ReadMessage(int fd) {
    std::string data;
    char buf[4096];
    std::size_t headerEnd = std::string::npos, length = 0;
    for (;;) {
        pollfd q{fd, POLLIN, 0};
        if (poll(&q, 1, 5000) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        data.append(buf, static_cast<std::size_t>(n));
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string head = data.substr(0, headerEnd);
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
            auto at = head.find("content-length:");
            if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
        }
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + length) break;
    }
    return data;
}

void WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string Body(const std::string& message) {
    auto at = message.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : message.substr(at + 4);
}
}  // namespace

RelayProxy::RelayProxy(unsigned short targetPort) : target_(targetPort) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listenFd_, 16);
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RelayProxy::~RelayProxy() {
    stop_ = true;
    thread_.join();
    close(listenFd_);
}

void RelayProxy::Script(std::vector<Step> steps, Step then) {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_ = std::move(steps);
    then_ = then;
    next_ = 0;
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
    std::string request = ReadMessage(client);
    if (request.empty()) return;
    Step step;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        step = next_ < steps_.size() ? steps_[next_++] : then_;
        requests_.push_back(request);
        if (step.fate == Fate::Unreachable) {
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
        answer = ReadMessage(server);  // the server has committed by the time it answers
    }
    close(server);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(Body(answer));
    }
    if (step.fate == Fate::Drop) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.delayMs);
    while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WriteAll(client, answer);
}
