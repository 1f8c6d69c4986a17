/*
 * Works out the paths where saved data lives, and can supply a temporary folder in their place.
 * DataDir and PrefsFile only compose paths and create nothing on disk, while ScratchDataDir makes
 * its folder on construction and deletes it on destruction.
 */
#include "app/data_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace App {
std::filesystem::path DataDir(const std::string& requested) {
    if (!requested.empty()) return requested;
    // A variable that is set but empty counts as unset, here and for HOME. With neither, the
    // result is relative to the working directory: ./.local/share/match3.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "match3";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "match3";
}
std::filesystem::path PrefsFile(const std::filesystem::path& dataDir) { return dataDir / "prefs.json"; }

ScratchDataDir::ScratchDataDir() {
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "match3-autoplay-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::filesystem::filesystem_error("cannot make a throw-away data folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    path_ = pattern;
}

ScratchDataDir::~ScratchDataDir() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
}  // namespace App
