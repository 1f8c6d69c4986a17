#pragma once
// Where an installed program finds its files: the settings file the user or the administrator
// put in place, else the default one installed beside the program. Nothing here looks into the
// source tree: a build tree is laid out like an installed prefix (build/share/...).
#include <filesystem>
#include <string>
#include <vector>

namespace InstallPaths {
/// The folder of the running program (from /proc/self/exe).
std::filesystem::path ProgramDir();
/// The places to look for `name`, best first: $XDG_CONFIG_HOME/match3 (or ~/.config/match3),
/// /etc/match3, then the program's own share/`package` folder: PREFIX/share/`package` for an
/// installed PREFIX/bin/program, or share/`package` beside a program in a build tree.
std::vector<std::filesystem::path> SettingsCandidates(const std::string& package, const std::string& name);
/// The first candidate that exists; empty when none does.
std::filesystem::path FindSettings(const std::string& package, const std::string& name);
}  // namespace InstallPaths
