/*
 * Looks for a settings file in the user's folder, then the system's, then beside the program, and
 * returns the first that is a regular file.
 */
#include "platform/system/install_paths.hpp"

#include <cstdlib>
#include <system_error>

namespace InstallPaths {

std::filesystem::path ProgramDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the current folder stands in.
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

std::vector<std::filesystem::path> SettingsCandidates(const std::string& package, const std::string& name) {
    std::vector<std::filesystem::path> out;
    // An empty variable counts as unset, so HOME is tried next.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        out.push_back(std::filesystem::path(xdg) / "match3" / name);
    else if (const char* home = std::getenv("HOME"); home && *home)
        out.push_back(std::filesystem::path(home) / ".config" / "match3" / name);
    out.push_back(std::filesystem::path("/etc/match3") / name);
    std::filesystem::path dir = ProgramDir();
    // For /usr/bin this adds /usr/share/`package`/`name`, ahead of the folder beside the program.
    if (dir.filename() == "bin") out.push_back(dir.parent_path() / "share" / package / name);
    out.push_back(dir / "share" / package / name);
    return out;
}

std::filesystem::path FindSettings(const std::string& package, const std::string& name) {
    std::error_code ec;
    for (const auto& p : SettingsCandidates(package, name))
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

}  // namespace InstallPaths
