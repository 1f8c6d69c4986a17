/*
 * Builds the tree of commands, binds their options straight to the members of `out`, parses, and
 * turns the outcome into an exit status or nullopt. Defaults have to be in `out` before the parse,
 * which overwrites only what the user gave. The chosen command and the output format are worked
 * out afterwards from what was parsed.
 */
#include "server/command_line.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#ifndef MATCH3_VERSION
// Has to be a string literal, as it is joined to the program's name at compile time.
#define MATCH3_VERSION "0.0.0"
#endif

namespace Server {

std::string DefaultDatabase() {
    // systemd's StateDirectory= gives the service its folder in this variable.
    if (const char* state = std::getenv("STATE_DIRECTORY"); state && *state) {
        std::string dir = state;
        // "/var/lib/a:/var/lib/b" gives "sqlite:/var/lib/a/server.db".
        if (auto colon = dir.find(':'); colon != std::string::npos) dir.resize(colon);  // the first of several
        return "sqlite:" + dir + "/server.db";
    }
    return "sqlite:match3-server.db";
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, CommandLine& out) {
    CLI::App app("match3-server: the rewards service of the jewel game, and the operator's tools.", "match3-server");
    app.set_version_flag("--version", "match3-server " MATCH3_VERSION);
    app.require_subcommand(1);
    // Set before the help text below, which quotes it, and before the parse, so that --db can
    // replace it.
    out.db = DefaultDatabase();
    const std::string dbHelp = "the database: sqlite:PATH or postgresql://... (default " + out.db + ")";
    const std::string configHelp =
        "settings file (default: the first of $XDG_CONFIG_HOME/match3/settings.json, /etc/match3/settings.json and the "
        "installed default)";

    auto* serve = app.add_subcommand("serve", "run the service");
    serve->add_option("--listen", out.listen, "address and port to listen on, e.g. 127.0.0.1:8765 (port 0: any free one)")
        ->required();
    serve->add_option("--db", out.db, dbHelp);
    serve->add_option("--config", out.config, configHelp);
    // The range check makes 0 or 257 a parse error, and the help shows the value `threads` holds
    // here as the default.
    serve->add_option("--threads", out.threads, "network threads")->check(CLI::Range(1, 256))->capture_default_str();
    serve->add_flag("--quiet", out.quiet, "leave the access lines (one per request) out of the log");
    serve->add_option("--web", out.web, "serve the files of DIR (the web game, build-web/site) at / beside the API (GET and HEAD)")
        ->check(CLI::ExistingDirectory);

    auto* admin = app.add_subcommand("admin", "the operator's tools: redemptions to pay, paying and rejecting, backups");
    admin->require_subcommand(1);
    // Bound to the same members as the options of serve; one run takes only one of the two
    // commands, so they cannot compete.
    admin->add_option("--db", out.db, dbHelp);
    admin->add_option("--config", out.config, configHelp);
    admin->footer("--db and --config go with every admin command (match3-server admin --help).");
    auto* pending = admin->add_subcommand("pending", "list the redemptions waiting to be paid");
    // Options this command does not know go up to admin, so --db may stand before or after the
    // word "pending".
    pending->fallthrough();
    bool asJson = false, asCsv = false;
    auto* json = pending->add_flag("--json", asJson, "one JSON array of the redemptions");
    auto* csv = pending->add_flag("--csv", asCsv, "CSV with a header line, for a payout sheet");
    // Giving both is a parse error, so at most one of the format assignments at the end takes
    // effect.
    json->excludes(csv);
    auto* pay = admin->add_subcommand("pay", "mark a pending redemption paid");
    pay->fallthrough();
    pay->add_option("TXID", out.txid, "the redemption's transaction id")->required();
    pay->add_option("--sender", out.sender, "the account the payment was sent from")->required();
    auto* reject = admin->add_subcommand("reject", "mark a pending redemption not eligible; its beans go back");
    reject->fallthrough();
    reject->add_option("TXID", out.txid, "the redemption's transaction id")->required();
    auto* backup = admin->add_subcommand("backup", "copy a SQLite database to FILE while the service runs");
    backup->fallthrough();
    backup->add_option("FILE", out.backupFile, "the copy to make (must not exist yet)")->required();

    try {
        // CLI11 throws for --help and --version as well, with exit code 0, so the handler below
        // serves both a finished run and a bad argument.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A word that is no command ("admin frobnicate") is named, rather than "a subcommand is required".
        if (e.get_exit_code() != 0)
            for (const std::string& word : app.remaining(true))
                if (!word.empty() && word[0] != '-') {
                    std::cerr << "unknown command '" << word << "'\nRun with --help for more information.\n";
                    return 2;
                }
        // CLI11 has a separate code for each kind of error; they are all folded into 2.
        int status = app.exit(e);  // prints the help, the version or the error
        return status == 0 ? 0 : 2;
    }
    // admin needs no test of its own: it requires a subcommand, so a successful parse marks either
    // serve or one of the admin commands.
    if (serve->parsed()) out.command = CommandLine::Command::Serve;
    if (pending->parsed()) out.command = CommandLine::Command::Pending;
    if (pay->parsed()) out.command = CommandLine::Command::Pay;
    if (reject->parsed()) out.command = CommandLine::Command::Reject;
    if (backup->parsed()) out.command = CommandLine::Command::Backup;
    if (asJson) out.format = CommandLine::Format::Json;
    if (asCsv) out.format = CommandLine::Format::Csv;
    return std::nullopt;
}

}  // namespace Server
