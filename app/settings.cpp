/*
 * Finds the settings file and reads it into a JSON object. SettingsPath settles the name and may
 * return an empty one; LoadSettings accepts that and answers with an error listing the candidate
 * places.
 */
#include "app/settings.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/system/install_paths.hpp"

namespace App {

std::string SettingsPath(const std::string& requested) {
    if (!requested.empty()) return requested;
    // A variable set to the empty text counts as unset.
    if (const char* env = std::getenv("MATCH3_CONFIG"); env && *env) return env;
    return InstallPaths::FindSettings("match3", "settings.json").string();
}

std::optional<nlohmann::json> LoadSettings(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no settings file; give --config FILE or put one at one of:";
        for (const auto& p : InstallPaths::SettingsCandidates("match3", "settings.json")) error += "\n  " + p.string();
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the settings file " + path + " cannot be opened";
        return std::nullopt;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    // The false turns off exceptions: bad JSON comes back as a discarded value, tested below.
    auto doc = nlohmann::json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the settings file " + path + " is not a JSON object";
        return std::nullopt;
    }
    return doc;
}

}  // namespace App
