#pragma once
// The service's readings of the clock: seconds since 1970, dates in UTC, the local time for
// the admin tools.
#include <string>

namespace Server {

/// Seconds since 1970.
long long NowSeconds();
/// Milliseconds since 1970 (the login waits are kept in them).
long long NowMillis();
/// The date of `epochSeconds` in UTC, "yyyy-MM-dd"; TodayUtc() is today's.
std::string UtcDate(long long epochSeconds);
std::string TodayUtc();
/// Now in local time, "yyyy-MM-dd HH:mm:ss".
std::string NowText();

}  // namespace Server
