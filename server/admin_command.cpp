/*
 * Runs one operator command and returns its exit status. A sqlite: database must already exist as
 * a file, which is checked before anything is opened. Backup then works on the file path itself,
 * while the other commands open a store and pass it to the admin functions.
 */
#include "server/admin_command.hpp"

#include <filesystem>
#include <iostream>
#include <string>

#include "server/admin.hpp"
#include "server/backup.hpp"
#include "server/open_store.hpp"
#include "server/store.hpp"
#include "server/store_settings.hpp"

namespace Server {

namespace {

// The operator's tools never make a database: a mistyped path would show an empty list of
// redemptions, or a payment marked in a file the service never reads.
bool MissingSqliteFile(const std::string& db, std::string& path) {
    // Other kinds of database pass with `path` left empty.
    if (db.rfind("sqlite:", 0) != 0) return false;
    path = db.substr(7);
    // With the error code, a failed lookup does not throw but counts as a missing file.
    std::error_code ec;
    return !std::filesystem::is_regular_file(path, ec);
}

PendingFormat FormatOf(CommandLine::Format format) {
    switch (format) {
        case CommandLine::Format::Json: return PendingFormat::Json;
        case CommandLine::Format::Csv: return PendingFormat::Csv;
        default: return PendingFormat::Table;
    }
}

}  // namespace

int RunAdminCommand(const CommandLine& cl, const Settings& settings) {
    using Command = CommandLine::Command;
    std::string path;
    if (MissingSqliteFile(cl.db, path)) {
        std::cerr << "match3-server: the database " << path
                  << " does not exist; give the service's own with --db sqlite:PATH\n";
        return 1;
    }
    if (cl.command == Command::Backup) {
        // BackupSqlite needs `path`, which is filled only for a sqlite: name.
        if (cl.db.rfind("sqlite:", 0) != 0) {
            std::cerr << "match3-server: admin backup copies SQLite files; back up PostgreSQL with pg_dump "
                         "(see docs/operations.md)\n";
            return 1;
        }
        int pages = BackupSqlite(path, cl.backupFile);
        std::cout << "copied " << path << " to " << cl.backupFile << " (" << pages << " pages)\n";
        return 0;
    }
    StoreOptions options = StoreOptionsOf(settings);
    options.postgresPoolSize = 1;  // one command, one connection
    auto store = OpenStore(cl.db, options);
    switch (cl.command) {
        case Command::Pending: return AdminPending(*store, std::cout, std::cerr, FormatOf(cl.format));
        case Command::Pay: return AdminPay(*store, cl.txid, cl.sender, std::cout, std::cerr);
        // Every command without a case above ends here and rejects, so a new one needs its own
        // case.
        default: return AdminReject(*store, cl.txid, std::cout, std::cerr);
    }
}

}  // namespace Server
