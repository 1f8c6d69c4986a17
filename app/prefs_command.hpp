#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace App {
/// `match3 prefs list | get KEY | set KEY int|float|string VALUE | delete KEY`. Returns the exit
/// status; writes nothing when the arguments are bad.
int RunPrefsCommand(const std::string& dataDir, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);
/// A float written so that reading it back gives the same float.
std::string FloatText(float f);
}  // namespace App
