#pragma once
// The moment the process started, for the start-up figures in the log.
#include <chrono>

namespace App {
/// Called first thing in main().
void MarkProcessStart();
/// Milliseconds from MarkProcessStart (or the program's load) to `when`.
double MillisecondsSinceStart(std::chrono::steady_clock::time_point when = std::chrono::steady_clock::now());
}  // namespace App
