#pragma once
#include <filesystem>
#include <string>

namespace App {
/// The data folder: `requested` if given, else $XDG_DATA_HOME/match3, else ~/.local/share/match3.
std::filesystem::path DataDir(const std::string& requested);
/// The preference file inside a data folder.
std::filesystem::path PrefsFile(const std::filesystem::path& dataDir);
}  // namespace App
