// Tests print only warnings and errors of the debug log; captures still see every line.
#include "platform/engine/log.hpp"

namespace {
const bool kQuiet = [] {
    Log::SetPrintLevel(LogLevel::Warning);
    return true;
}();
}  // namespace
