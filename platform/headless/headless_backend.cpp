#include "platform/headless/headless_backend.hpp"

#include <thread>

void HeadlessBackend::WaitForNextFrame(bool) {
    if (!realTime_) return;
    auto now = std::chrono::steady_clock::now();
    if (next_ == std::chrono::steady_clock::time_point{}) next_ = now;
    next_ += std::chrono::microseconds(16667);
    if (next_ > now)
        std::this_thread::sleep_until(next_);
    else
        next_ = now;  // fell behind: do not try to catch up
}
