#pragma once
// The settings file shared by the game and the server (base URLs, key pairs, device-token letters
// and ranges, ...). The repository ships only development values.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace App {
/// The file to read: `requested`, else $MATCH3_CONFIG, else the first settings file found
/// (InstallPaths::FindSettings); empty when there is none.
std::string SettingsPath(const std::string& requested);
/// Reads and parses the file; nullopt with `error` set when it is missing or not a JSON object.
std::optional<nlohmann::json> LoadSettings(const std::string& path, std::string& error);
}  // namespace App
