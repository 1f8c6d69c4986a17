/*
 * Gathers log text in one string under a mutex and writes it to standard output in whole batches.
 * Access only appends, leaving the write to the background thread, while Line flushes on the
 * calling thread. Both ways end in Flush, and the destructor stops and joins the thread after its
 * last flush.
 */
#include "server/access_log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Server {

namespace {
constexpr std::size_t kFlushAt = 64 * 1024;

void AppendTime(std::string& out) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    // strftime has no fraction of a second, so this continues at its end: 7 ms gives ".007Z".
    std::snprintf(buf + n, sizeof buf - n, ".%03ldZ", ms);
    out += buf;
}
}  // namespace

// thread_ is declared last, so the mutex, the buffer and the flag exist before Run uses them.
AccessLog::AccessLog(bool access) : access_(access), thread_([this] { Run(); }) {}

AccessLog::~AccessLog() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void AccessLog::Access(std::string_view endpoint, int http, int code, double milliseconds, std::string_view requestId) {
    if (!access_) return;
    // Every value is a route name, a checked request id or a number: nothing needs escaping.
    std::string line;
    line.reserve(128);
    line += "{\"time\":\"";
    AppendTime(line);
    line += "\",\"id\":\"";
    line += requestId;
    line += "\",\"route\":\"";
    line += endpoint;
    char buf[96];
    std::snprintf(buf, sizeof buf, "\",\"status\":%d,\"code\":%d,\"ms\":%.3f}\n", http, code, milliseconds);
    line += buf;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ += line;
    if (pending_.size() > kFlushAt) wake_.notify_one();
}

void AccessLog::Line(const std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    pending_ += text;
    pending_ += '\n';
    Flush(lock);
}

void AccessLog::Flush(std::unique_lock<std::mutex>& lock) {
    if (pending_.empty()) return;
    std::string out;
    out.swap(pending_);
    // The text is already swapped out, so other threads can append during a slow write and none
    // writes it twice.
    lock.unlock();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    lock.lock();
}

void AccessLog::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, std::chrono::milliseconds(100));
        Flush(lock);
    }
    // Catches text appended while the loop's last Flush had the lock released.
    Flush(lock);
}

}  // namespace Server
