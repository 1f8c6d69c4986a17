/*
 * Holds one steady-clock instant as the zero for start-up timings; a time point taken before it
 * gives a negative figure.
 */
#include "app/start_clock.hpp"

namespace App {

namespace {
std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();
}  // namespace

void MarkProcessStart() { g_processStart = std::chrono::steady_clock::now(); }

double MillisecondsSinceStart(std::chrono::steady_clock::time_point when) {
    return std::chrono::duration<double, std::milli>(when - g_processStart).count();
}

}  // namespace App
