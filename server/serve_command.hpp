#pragma once
// `match3-server serve`: the rewards service on its network threads until SIGINT or SIGTERM.
#include <string>

#include "server/command_line.hpp"
#include "server/settings.hpp"

namespace Server {

/// Serves until an orderly stop. `settingsFile` is named in the start line. Returns the exit
/// status (a bad --listen: 2, with a message on standard error). Throws what the store or the
/// listener could not open.
int Serve(const CommandLine& cl, const Settings& settings, const std::string& settingsFile);

}  // namespace Server
