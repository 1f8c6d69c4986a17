/*
 * Builds the fixed replies for storage trouble; each errorCode is spelled out in the JSON text and
 * must agree with the Protocol constant beside it.
 */
#include "server/store.hpp"

#include "protocol/error_codes.hpp"

namespace Server {

Reply StorageFailure() {
    return {500, Protocol::kStorageFailure, R"({"status":"error","errorCode":5000,"message":"storage failure"})"};
}
Reply OutcomeUnknown() {
    // The trailing 1 is retryAfter, in seconds.
    return {503, Protocol::kOutcomeUnknown,
            R"({"status":"error","errorCode":5001,"message":"outcome unknown; retry with the same Idempotency-Key"})", 1};
}
Reply StorageBusy() {
    return {503, Protocol::kBusy, R"({"status":"error","errorCode":5030,"message":"the service is busy, try again"})"};
}

}  // namespace Server
