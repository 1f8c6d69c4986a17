/*
 * Puts the script in the run's folder, starts the game on it and reads back the dump, if there is
 * one.
 */
#include "tests/support/script_run.hpp"

#include <fstream>

void ScriptRun::Run(const std::string& script, std::vector<std::string> extra) {
    std::ofstream(dir / "script.txt") << script;
    std::vector<std::string> args = {"--script", (dir / "script.txt").string(), "--data-dir", (dir / "data").string(),
                                     "--seed", "7"};
    args.insert(args.end(), extra.begin(), extra.end());
    result = RunProgram(Match3Binary(), args);
    std::ifstream in(dir / "dump.json");
    // A malformed dump becomes a discarded value instead of an exception.
    if (in) dump = nlohmann::json::parse(in, nullptr, false);
}
