#include "server/rate_limit.hpp"

#include "server/clock.hpp"

namespace Server {

bool Hit(Db& db, const std::string& scope, const std::string& subject, long long windowSeconds, long long limit) {
    if (limit <= 0) return true;
    long long now = NowSeconds();
    // One statement: a new window starts at 1; a full one is left as it is.
    db.Exec("INSERT INTO rate_limits (scope, subject, window_start, hits) VALUES (?, ?, ?, 1) "
            "ON CONFLICT (scope, subject, window_start) DO UPDATE SET hits = rate_limits.hits + 1 WHERE rate_limits.hits < ?",
            {scope, subject, now - now % windowSeconds, limit});
    return db.Changes() == 1;
}

}  // namespace Server
