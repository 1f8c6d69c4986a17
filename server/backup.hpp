#pragma once
// An online copy of a SQLite database (SQLite's backup API): one read transaction, so the copy is
// the database as of one commit, while the service goes on writing (WAL readers do not block the
// writer). The copy is written beside FILE and renamed into place once complete and synced.
#include <string>

namespace Server {
/// Copies the database at `source` to `target`, which must not exist; throws std::runtime_error
/// with a message for the operator. Returns the pages copied.
int BackupSqlite(const std::string& source, const std::string& target);
}  // namespace Server
