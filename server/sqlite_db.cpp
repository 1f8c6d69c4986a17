#include "server/sqlite_db.hpp"

#include <mutex>
#include <unordered_map>

namespace Server {

namespace {
// SQLite counts every allocation under a global mutex unless told not to; the service never
// reads those counts.
void ConfigureOnce() {
    // SQLite accepts this setting only before it is initialized, which the first open does, so the
    // constructor calls this ahead of opening. The flag matters because connections are opened
    // from several threads.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
}  // namespace

SqliteDb::SqliteDb(const std::string& path, int busyMs, int cachePages) {
    ConfigureOnce();
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open can still leave a handle that has to be closed; closing a null one does
        // nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open the database " + path + ": " + msg);
    }
    // The busy timeout first, so that switching the journal mode waits for other connections.
    sqlite3_busy_timeout(db_, busyMs);
    try {
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=FULL");  // real money: a commit is on disk when it returns
        Exec("PRAGMA foreign_keys=ON");
        Exec("PRAGMA cache_size=" + std::to_string(cachePages));
    } catch (...) {
        // The destructor does not run when a constructor throws, so everything is released here.
        // Statements go first, since sqlite3_close refuses while any are left.
        for (auto& [sql, st] : statements_) sqlite3_finalize(st);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteDb::~SqliteDb() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    if (db_) sqlite3_close_v2(db_);
}

sqlite3_stmt* SqliteDb::Prepare(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt*& st = statements_[sql];
    if (!st && sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                  nullptr) != SQLITE_OK) {
        // Without this the cache would keep a null entry for text that never compiled.
        statements_.erase(sql);
        throw DbError(std::string("SQL error: ") + sqlite3_errmsg(db_));
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        int idx = static_cast<int>(i) + 1;
        const Value& v = params[i];
        if (std::holds_alternative<std::nullptr_t>(v))
            sqlite3_bind_null(st, idx);
        else if (auto p = std::get_if<long long>(&v))
            sqlite3_bind_int64(st, idx, *p);
        else if (auto d = std::get_if<double>(&v))
            sqlite3_bind_double(st, idx, *d);
        else {
            const std::string& s = std::get<std::string>(v);
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
            // the caller's string.
            sqlite3_bind_text(st, idx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
    }
    return st;
}

void SqliteDb::Exec(const std::string& sql, const std::vector<Value>& params) {
    // A prepared statement covers only the first statement of its text, so a script goes through
    // sqlite3_exec, uncached.
    if (params.empty() && sql.find(';') != std::string::npos) {  // a script of fixed statements
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : "unknown";
            sqlite3_free(err);
            throw DbError("SQL error: " + msg);
        }
        return;
    }
    sqlite3_stmt* st = Prepare(sql, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    // Read before the calls below, which may replace the connection's last error code.
    int ext = sqlite3_extended_errcode(db_);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
        DbError e(std::string("SQL error: ") + sqlite3_errmsg(db_));
        e.uniqueViolation = ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY;
        throw e;
    }
}

std::vector<Row> SqliteDb::Query(const std::string& sql, const std::vector<Value>& params) {
    sqlite3_stmt* st = Prepare(sql, params);
    std::vector<Row> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row row;
        int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row.emplace_back(static_cast<long long>(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
                case SQLITE_NULL: row.emplace_back(nullptr); break;
                default:
                    row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                 static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
            }
        }
        rows.push_back(std::move(row));
    }
    // Reset even after a failed step: a statement left open would hold its read snapshot and keep
    // the log from being restarted.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // Rows gathered before a failure are dropped, so a caller never takes a partial result for a
    // whole one.
    if (rc != SQLITE_DONE) throw DbError(std::string("SQL error: ") + sqlite3_errmsg(db_));
    return rows;
}

}  // namespace Server
