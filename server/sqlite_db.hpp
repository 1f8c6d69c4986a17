#pragma once
// SQLite behind the Db interface: WAL, busy timeout set first, synchronous=FULL.
#include <sqlite3.h>

#include <string>
#include <unordered_map>

#include "server/db.hpp"

namespace Server {

class SqliteDb : public Db {
public:
    /// Opens (creating) the file; `cachePages` pages of cache, `busyMs` of waiting for a lock.
    explicit SqliteDb(const std::string& path, int busyMs = 5000, int cachePages = 2000);
    ~SqliteDb() override;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    void Exec(const std::string& sql, const std::vector<Value>& params = {}) override;
    std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {}) override;
    long long Changes() override { return sqlite3_changes64(db_); }
    long long LastInsertRow() override { return sqlite3_last_insert_rowid(db_); }
    bool postgres() const override { return false; }
    sqlite3* handle() { return db_; }

private:
    // Statements are prepared once per connection and reused.
    sqlite3_stmt* Prepare(const std::string& sql, const std::vector<Value>& params);
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace Server
