#pragma once
// A small interface over the two stores (SQLite, PostgreSQL): parameterised statements only.
// SQL uses ? placeholders; values never enter the SQL text. Not thread-safe: one Db per thread.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Server {

using Value = std::variant<std::nullptr_t, long long, double, std::string>;
using Row = std::vector<Value>;

struct DbError : std::runtime_error {
    using std::runtime_error::runtime_error;
    bool uniqueViolation = false;
    bool connectionLost = false;  // the connection is gone; nothing of the transaction was kept
    std::string state;            // PostgreSQL's SQLSTATE, "" on SQLite
};

class Db {
public:
    virtual ~Db() = default;
    virtual void Exec(const std::string& sql, const std::vector<Value>& params = {}) = 0;
    virtual std::vector<Row> Query(const std::string& sql, const std::vector<Value>& params = {}) = 0;
    /// Rows changed by the last Exec (or by the last Query of an UPDATE/INSERT ... RETURNING).
    virtual long long Changes() = 0;
    /// The rowid of the row the last INSERT added; 0 where rows have none (PostgreSQL).
    virtual long long LastInsertRow() { return 0; }
    /// True on PostgreSQL, for the few statements whose SQL differs (row locks, DDL).
    virtual bool postgres() const = 0;

    std::optional<Row> QueryOne(const std::string& sql, const std::vector<Value>& params = {}) {
        auto rows = Query(sql, params);
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }
};

inline long long AsInt(const Value& v) {
    if (auto p = std::get_if<long long>(&v)) return *p;
    if (auto d = std::get_if<double>(&v)) return static_cast<long long>(*d);
    if (auto s = std::get_if<std::string>(&v)) return std::stoll(*s);
    return 0;
}
inline std::string AsText(const Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto p = std::get_if<long long>(&v)) return std::to_string(*p);
    return {};
}
inline double AsReal(const Value& v) {
    if (auto d = std::get_if<double>(&v)) return *d;
    if (auto p = std::get_if<long long>(&v)) return static_cast<double>(*p);
    if (auto s = std::get_if<std::string>(&v)) return std::stod(*s);
    return 0;
}

}  // namespace Server
