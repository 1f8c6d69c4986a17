/*
 * Reads the system's wall clock, which can jump when the time is set, as whole epoch counts or as
 * formatted text.
 */
#include "server/clock.hpp"

#include <chrono>
#include <ctime>

namespace Server {

long long NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

long long NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string TodayUtc() { return UtcDate(NowSeconds()); }

// The day turns at UTC midnight whatever the host's zone: 86399 gives 1970-01-01, 86400 gives
// 1970-01-02.
std::string UtcDate(long long epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string NowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // Fills the caller's own tm, not a static one shared between threads.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace Server
