#pragma once
// The tables, and the upgrade of a database made by an earlier version of the service.
#include "server/db.hpp"

namespace Server {

/// The schema version this build writes.
constexpr int kSchemaVersion = 5;

/// Creates the tables of an empty database, or migrates an older one in place, in one
/// transaction; a newer database is refused. Call once, before any other use of `db`; on
/// PostgreSQL the caller holds an advisory lock so that servers starting together take turns.
/// Throws DbError.
void CreateOrMigrate(Db& db);

}  // namespace Server
