#pragma once
// Counters of requests per subject (an address, a payout number) and fixed time window, kept in
// the database so that every server process sharing it counts together.
#include <string>

#include "server/db.hpp"

namespace Server {

/// Counts one request of `subject` in the current window of `windowSeconds`; false when
/// `limit` were already counted (nothing changes then). `limit` 0 means no limit.
bool Hit(Db& db, const std::string& scope, const std::string& subject, long long windowSeconds, long long limit);

}  // namespace Server
