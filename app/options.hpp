#pragma once
// The command line of the game program.
#include <optional>
#include <string>
#include <vector>

namespace App {

struct Options {
    std::string dataDir;     // empty: the default data folder
    std::string configFile;  // empty: the development settings
    std::string scene;       // empty: "Home"
    bool headless = false;
    long long frames = -1;   // -1: no limit
    std::optional<unsigned long long> seed;
    bool autoplay = false;
    int games = 0;           // with autoplay: exit after this many game-over panels; 0: no limit
    std::string script;      // scripted input; implies headless
    std::string dumpState;
    std::string screenshot;
    std::string logFile;
    bool help = false;
    std::string helpText;  // with help: that of the command asked about
    bool version = false;
    // sub-commands: "prefs", "texts", "bijoy-to-unicode"; empty for playing
    std::string command;
    std::vector<std::string> commandArgs;
    bool unicode = false;
};

/// Parses argv (CLI11); on a bad argument returns nullopt and sets `error` to a message naming it.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
/// The help of the program and its sub-commands.
std::string UsageText();
/// "match3 VERSION".
std::string VersionText();

}  // namespace App
