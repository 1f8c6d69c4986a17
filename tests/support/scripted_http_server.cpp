/*
 * A background thread takes one connection at a time, reads and records the request, waits out the
 * scripted delay, answers and closes. The test's thread and this one share the answers and the
 * records under the mutex, while the stop flag and the status are atomics.
 */
#include "tests/support/scripted_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "tests/support/loopback_socket.hpp"

ScriptedHttpServer::ScriptedHttpServer() {
    listenFd_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
    stop_ = true;
    // Joined before the socket is closed, so Serve never polls a closed descriptor.
    thread_.join();
    close(listenFd_);
}

void ScriptedHttpServer::Answer(std::string body, int delayMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.emplace_back(std::move(body), delayMs);
}

std::vector<ScriptedHttpServer::Received> ScriptedHttpServer::received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void ScriptedHttpServer::Serve() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Wakes every 50 ms to look at stop_ even when nobody connects.
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string data = ReadHttpMessage(fd, 2000);
        std::size_t headerEnd = data.find("\r\n\r\n");
        Received r;
        std::istringstream lines(data.substr(0, headerEnd == std::string::npos ? data.size() : headerEnd));
        std::string line;
        std::getline(lines, line);
        r.requestLine = line.substr(0, line.find('\r'));
        while (std::getline(lines, line)) r.headerLines.push_back(line.substr(0, line.find('\r')));
        if (headerEnd != std::string::npos) r.body = data.substr(headerEnd + 4);
        std::pair<std::string, int> answer{"", 0};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(r);
            // Past the end the index stays on the last answer: with two answers the third request
            // takes min(2, 1) = 1. With none scripted the body is empty.
            if (!answers_.empty()) answer = answers_[std::min(next_++, answers_.size() - 1)];
        }
        // The delay is slept in slices of 5 ms so that a long one does not hold up the destructor.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.second);
        while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string response = "HTTP/1.1 " + std::to_string(status_.load()) + " Scripted\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(answer.first.size()) + "\r\nConnection: close\r\n\r\n" + answer.first;
        WriteAll(fd, response);
        close(fd);
    }
}
