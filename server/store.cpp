#include "server/store.hpp"

#include "protocol/error_codes.hpp"

#include "server/pg_store.hpp"
#include "server/sqlite_store.hpp"

namespace Server {

Reply StorageFailure() {
    return {500, Protocol::kStorageFailure, R"({"status":"error","errorCode":5000,"message":"storage failure"})"};
}
Reply OutcomeUnknown() {
    return {503, Protocol::kOutcomeUnknown,
            R"({"status":"error","errorCode":5001,"message":"outcome unknown; retry with the same Idempotency-Key"})", 1};
}
Reply StorageBusy() {
    return {503, Protocol::kBusy, R"({"status":"error","errorCode":5030,"message":"the service is busy, try again"})"};
}

std::unique_ptr<Store> OpenStore(const std::string& url, const StoreOptions& options) {
    if (url.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteStore>(url.substr(7), options);
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return std::make_unique<PgStore>(url, options);
    throw DbError("unknown database '" + RedactUrl(url) + "': use sqlite:PATH or postgresql://...");
}

}  // namespace Server
