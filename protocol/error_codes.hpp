#pragma once
// The `errorCode` values of the service's answers, and how a client reads an answer: a definite
// success, a definite refusal (nothing was stored), or an outcome it cannot know.
namespace Protocol {

// Refusals: nothing was stored.
inline constexpr int kBadRequest = 4000;             // not a JSON object, a field of the wrong type
inline constexpr int kBadPoint = 4001;               // not a finite number of at least 0.01 (also: unknown key pair)
inline constexpr int kBadDeviceToken = 4002;
inline constexpr int kUnknownAccount = 4006;         // id and user name do not name an account
inline constexpr int kWrongUser = 4008;              // login: no such user name
inline constexpr int kWrongPassword = 4009;          // login: wrong password (or an unknown user)
inline constexpr int kBadCredentials = 4011;         // registration: name or password of the wrong form
inline constexpr int kUsernameTaken = 4012;
inline constexpr int kBelowRedeemMinimum = 4021;     // the service's balance is below the minimum
inline constexpr int kPayoutNumberInvalid = 4031;
inline constexpr int kNoSuchEndpoint = 4040;
inline constexpr int kOverRequestCap = 4051;         // more beans than one credit may carry
inline constexpr int kDailyCapReached = 4052;        // the account's credits of this UTC day
inline constexpr int kKeyReused = 4090;              // an Idempotency-Key sent before with another body
inline constexpr int kBodyTooLarge = 4130;
inline constexpr int kRateLimited = 4290;            // too many sign-ups or logins from one address
inline constexpr int kPayoutNumberDailyLimit = 4291; // too many redemptions to one payout number today
inline constexpr int kLoginThrottled = 4292;         // failed logins from this source: wait (Retry-After)
inline constexpr int kHeadersTooLarge = 4310;
// Failures of the service.
inline constexpr int kStorageFailure = 5000;         // a read failed; nothing was changed
inline constexpr int kOutcomeUnknown = 5001;         // a write may or may not have been committed: retry with the same key
inline constexpr int kBusy = 5030;                   // the store's queue is full
inline constexpr int kHashingBusy = 5031;            // too many sign-ups or logins wait for hashing

/// What an answer says happened to the request.
enum class Outcome {
    Success,  // done, as the body says
    Refused,  // definitely not done: nothing was stored
    Unknown,  // no answer, a failure of the service or of something on the way: maybe done
};

/// How a client reads an answer of `httpStatus` (0: no HTTP answer at all: a broken connection
/// or a time-out) with the envelope's `status` and `errorCode` (`readable` false: the body was
/// empty or not an envelope). Any 5xx is unknown whatever its body says, since a proxy on the
/// way can fail after the service committed.
Outcome Classify(int httpStatus, bool readable, const char* status, int errorCode);

}  // namespace Protocol
