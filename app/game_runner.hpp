#pragma once
#include "app/options.hpp"

namespace App {
/// The exit status of an autoplay run that gave up for want of progress.
inline constexpr int kAutoplayGaveUp = 4;
/// Called first thing in main(): the moment the process started, for the start-up figure.
void MarkProcessStart();
/// Plays the game as the options say (window or headless) until an orderly exit; saves the
/// preferences and writes the dump. Returns the exit status.
int RunGame(const Options& options);
}  // namespace App
