#pragma once
#include <filesystem>
#include <string>

namespace App {
/// The data folder: `requested` if given, else $XDG_DATA_HOME/match3, else ~/.local/share/match3.
std::filesystem::path DataDir(const std::string& requested);
/// The preference file inside a data folder.
std::filesystem::path PrefsFile(const std::filesystem::path& dataDir);

/// A fresh data folder under the system's temp folder, removed with its contents when this ends:
/// where a bot plays when no folder was given, so that a player's own data is never touched.
class ScratchDataDir {
public:
    ScratchDataDir();  // throws std::filesystem::filesystem_error when no folder can be made
    ~ScratchDataDir();
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
}  // namespace App
