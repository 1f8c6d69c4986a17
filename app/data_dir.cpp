#include "app/data_dir.hpp"

#include <cstdlib>

namespace App {
std::filesystem::path DataDir(const std::string& requested) {
    if (!requested.empty()) return requested;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "match3";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "match3";
}
std::filesystem::path PrefsFile(const std::filesystem::path& dataDir) { return dataDir / "prefs.json"; }
}  // namespace App
