#include "platform/engine/routine.hpp"

#include <exception>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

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
    // Small tolerance so that a wait of 0.05 s at 1/60 s steps ends on the third frame, as the sum
    // of three steps rounds to just below 0.05.
    double wake = Engine::Current().time().time + seconds_ - 1e-9;
    if (seconds_ <= 0.0) {
        std::uint64_t frame = Engine::Current().time().frameCount;
        h.promise().readyWhen = [frame] { return Engine::Current().time().frameCount > frame; };
        return;
    }
    h.promise().readyWhen = [wake] { return Engine::Current().time().time >= wake; };
}
