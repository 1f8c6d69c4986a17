/*
 * Copies the source into a .part file beside the target, turns that copy into a single
 * self-contained file, flushes it, then renames it and flushes the directory. The order matters:
 * the final name appears only after the data has been synced, so an interrupted run leaves a .part
 * file, which the next run for the same target removes.
 */
#include "server/backup.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace Server {

namespace {
using Handle = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Handle Open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Owned before rc is checked, because SQLite usually hands back a connection even when opening
    // fails, and that one needs closing too.
    Handle h(db, sqlite3_close);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db, 5000);
    return h;
}

// Also used on a directory: a read-only descriptor is enough for fsync on Linux.
void SyncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot sync " + path);
    }
    ::close(fd);
}
}  // namespace

int BackupSqlite(const std::string& source, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(target, ec)) throw std::runtime_error(target + " exists already; name a new file");
    const std::string part = target + ".part";
    fs::remove(part, ec);
    Handle from = Open(source, SQLITE_OPEN_READONLY);
    int pages = 0;
    {
        Handle to = Open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup* b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!b) throw std::runtime_error(std::string("cannot start the backup: ") + sqlite3_errmsg(to.get()));
        // All pages in one step: one read transaction, one consistent snapshot.
        int rc = sqlite3_backup_step(b, -1);
        // Read before the finish call, which frees `b`.
        pages = sqlite3_backup_pagecount(b);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            fs::remove(part, ec);
            throw std::runtime_error(std::string("the backup failed: ") + sqlite3_errstr(rc));
        }
        // The copy keeps the WAL mode of its source; fold any WAL of its own into the file.
        sqlite3_exec(to.get(), "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    SyncFile(part);
    fs::rename(part, target, ec);
    if (ec) throw std::runtime_error("cannot rename " + part + " to " + target + ": " + ec.message());
    // The rename itself lasts through a crash only once the directory is synced. A bare name such
    // as "copy.db" has an empty parent, hence ".".
    SyncFile(fs::path(target).parent_path().empty() ? "." : fs::path(target).parent_path().string());
    return pages;
}

}  // namespace Server
