#pragma once
// The command line of match3-server (CLI11): serve, and the operator's admin commands, each with
// its --help; --version on the program.
#include <optional>
#include <string>

namespace Server {

struct CommandLine {
    enum class Command { Serve, Pending, Pay, Reject, Backup };
    enum class Format { Table, Json, Csv };
    Command command = Command::Serve;
    std::string listen;  // serve: HOST:PORT
    int threads = 2;     // serve: network threads
    bool quiet = false;  // serve: no access lines
    std::string web;     // serve: the web game's folder, served at / beside the API; empty: none
    std::string db;      // "sqlite:PATH" or "postgresql://..."
    std::string config;  // empty: the first settings file found (see InstallPaths)
    Format format = Format::Table;  // admin pending
    std::string txid, sender;       // admin pay / reject
    std::string backupFile;         // admin backup
};

/// Parses argv. Returns the exit status when the program is done (help, version: 0; a bad
/// argument: 2, with a message naming it on standard error), nullopt to go on with `out`.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& out);

/// The default database: sqlite:$STATE_DIRECTORY/server.db under systemd, else sqlite:match3-server.db.
std::string DefaultDatabase();

}  // namespace Server
