#pragma once
// One scripted headless run of the real program in a temporary folder: the script, its data
// folder and the state dump it wrote (when it ran "dump" to dump.json there).
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"

struct ScriptRun {
    TempDir dir;
    ProgramResult result;
    nlohmann::json dump;

    /// Runs `script` with the data folder dir/data, seed 7 and `extra` arguments.
    void Run(const std::string& script, std::vector<std::string> extra = {});
    /// A file of the run's folder.
    std::string Path(const std::string& file) const { return (dir / file).string(); }
};
