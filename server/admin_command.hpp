#pragma once
// The operator's commands of match3-server: admin pending, pay, reject and backup.
#include "server/command_line.hpp"
#include "server/settings.hpp"

namespace Server {

/// Runs the admin command `cl` names on its database. Returns the exit status (messages on
/// standard output and error).
int RunAdminCommand(const CommandLine& cl, const Settings& settings);

}  // namespace Server
