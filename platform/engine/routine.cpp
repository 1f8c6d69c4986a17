#include "platform/engine/routine.hpp"

#include <exception>
#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/routine_scheduler.hpp"

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void RoutinePromise::unhandled_exception() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutinePromise& p = h.promise();
    const TimeState* clock = &p.scheduler->clock();
    std::optional<double> from = std::exchange(p.carryFrom, std::nullopt);
    if (seconds_ <= 0.0) {
        std::uint64_t frame = clock->frameCount;
        p.readyWhen = [clock, frame] { return clock->frameCount > frame; };
        return;
    }
    double due = from.value_or(clock->time) + seconds_;
    p.waitDue = due;
    // Small tolerance so that a wait of 0.05 s at 1/60 s steps ends on the third frame, as the sum
    // of three steps rounds to just below 0.05.
    p.readyWhen = [clock, due] { return clock->time >= due - 1e-9; };
}
