// The test binary's environment: SDL without a display or sound card, and a debug log that prints
// only warnings and errors (captures still see every line).
#include <cstdlib>

#include "platform/engine/log.hpp"

namespace {
const bool kReady = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    Log::SetPrintLevel(LogLevel::Warning);
    return true;
}();
}  // namespace
