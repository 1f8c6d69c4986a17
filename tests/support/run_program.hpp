#pragma once
// Runs a program with arguments and collects its exit status and output (stdout and stderr).
#include <string>
#include <vector>

struct ProgramResult {
    int status = -1;     // exit status, or -1 if it did not exit normally
    std::string output;  // stdout and stderr together
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stdinText = "");
/// The game binary built next to the tests.
inline std::string Match3Binary() { return MATCH3_BINARY; }
