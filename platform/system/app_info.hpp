#pragma once
// The application's identity, as the build states it.
#include <string>

namespace AppInfo {
std::string Identifier();  // "org.jewelmatch.match3"
std::string Version();     // "1.0.0"
}  // namespace AppInfo
