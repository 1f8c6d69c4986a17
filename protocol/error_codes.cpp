#include "protocol/error_codes.hpp"

#include <cstring>

namespace Protocol {

Outcome Classify(int httpStatus, bool readable, const char* status, int errorCode) {
    if (httpStatus <= 0 || httpStatus >= 500 || !readable || !status) return Outcome::Unknown;
    if (std::strcmp(status, "success") == 0) return httpStatus < 300 ? Outcome::Success : Outcome::Unknown;
    if (std::strcmp(status, "error") != 0) return Outcome::Unknown;
    // A refusal of the service is a 4xx with a code of its own; an error that names a failure of
    // the service (5xxx) is not a refusal, whatever the HTTP status on the way says.
    if (errorCode >= 5000 || httpStatus < 400) return Outcome::Unknown;
    return Outcome::Refused;
}

}  // namespace Protocol
