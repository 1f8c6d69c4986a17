#include "server/api.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

#include "protocol/endpoints.hpp"
#include "protocol/error_codes.hpp"
#include "protocol/headers.hpp"
#include "server/body_fields.hpp"
#include "server/passwords.hpp"
#include "server/rate_limit.hpp"
#include "server/replay_keys.hpp"
#include "server/replies.hpp"

namespace Server {

// One request on its way through the checks and the store.
struct Api::Call {
    std::string endpoint;
    Request request;
    BodyFields body;
    Respond respond;
    // The fields of RequestParams (every endpoint but register and login).
    std::string id, username, paymentMethod, paymentAccount;
    double point = 0;
    std::string idemKey, bodyHash;
    // A credit's place in its installation's sequence ("" and 0: none); a balance read's stream.
    std::string stream;
    long long sequence = 0;

    void Answer(Reply r) const {
        respond([r = std::move(r)]() mutable { return std::move(r); });
    }
    // Frees what the checks read, here on the network thread: what is left of a call is
    // released on a store thread, where freeing memory of another thread's heap is slow.
    // The source address stays: the rate limits read it later.
    void Release() {
        request.headers.clear();
        std::string().swap(request.body);
        body = BodyFields();
    }
    std::string Header(const char* name) const {
        auto it = request.headers.find(name);
        return it == request.headers.end() ? std::string() : it->second;
    }
    bool HasHeader(const char* name) const { return request.headers.count(name) > 0; }
};

namespace {

Refusal Refuse(int http, int code, const std::string& message) { return Refusal{ErrorReply(http, code, message)}; }

// An account with its balance: the columns, and the tables they come from.
const char* kAccountColumns =
    "a.account_key, a.id, a.account_number, a.username, a.email, a.payment_method, a.payment_account, b.balance, a.serve_ads";
const char* kAccountTables = " FROM accounts a JOIN balances b ON b.account_key = a.account_key";

// Takes the texts out of the row rather than copying them.
std::string TakeText(Value& v) {
    if (auto s = std::get_if<std::string>(&v)) return std::move(*s);
    return AsText(v);
}

Account ToAccount(Row& r) {
    Account a;
    a.key = AsInt(r[0]);
    a.id = TakeText(r[1]);
    a.accountNumber = TakeText(r[2]);
    a.username = TakeText(r[3]);
    a.email = TakeText(r[4]);
    a.paymentMethod = TakeText(r[5]);
    a.paymentAccount = TakeText(r[6]);
    a.balance = AsInt(r[7]);
    a.serveAds = static_cast<int>(AsInt(r[8]));
    return a;
}

// The account named by `id`, if `username` belongs to it. On PostgreSQL the row is locked
// when the caller is going to change it, so that concurrent changes of one account queue up
// (SQLite has one writer: they queue anyway).
Account Owned(Db& db, const std::string& id, const std::string& username, bool lock) {
    static const std::string select =
        std::string("SELECT ") + kAccountColumns + kAccountTables + " WHERE a.id = ? AND a.username = ?";
    static const std::string locked = select + " FOR UPDATE";
    auto row = db.QueryOne(lock && db.postgres() ? locked : select, {id, username});
    if (!row) throw Refuse(401, 4006, "unknown account");
    return ToAccount(*row);
}

// A text field: absent is "", another JSON type is an error.
bool TextField(const BodyFields& body, const char* name, std::string& out) {
    const BodyFields::Field& f = body.Get(name);
    if (f.kind == BodyFields::Kind::Absent) {
        out.clear();
        return true;
    }
    if (f.kind != BodyFields::Kind::Text) return false;
    out = f.text;
    return true;
}

bool ValidPayout(const std::string& n) {
    if (n.size() != 11 || n.rfind("01", 0) != 0) return false;
    for (char c : n)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ValidName(const std::string& s, std::size_t min, std::size_t max) {
    if (s.size() < min || s.size() > max) return false;
    for (unsigned char c : s)
        if (c < 0x21 || c == 0x7F) return false;  // printable, no spaces or control characters
    return true;
}

// A C0 control character or DEL: refused in every text field before it reaches a store, since
// the two stores would not keep it alike (PostgreSQL cuts a text at a NUL, SQLite keeps it).
bool HasControlByte(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// A Credit-Stream: 32 lowercase hexadecimal digits.
bool ValidStream(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A Credit-Sequence: decimal digits only, from 1 to the largest integer a JSON number holds.
bool ParseSequence(const std::string& s, long long& out) {
    if (s.empty() || s.size() > 16) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > Protocol::Header::kMaxCreditSequence) return false;
    out = v;
    return true;
}

// The last sequence committed for the account's stream, 0 when it never credited it.
long long LastSequence(Db& db, long long account, const std::string& stream) {
    auto row = db.QueryOne("SELECT last_sequence FROM credit_streams WHERE account_key = ? AND stream = ?", {account, stream});
    return row ? AsInt((*row)[0]) : 0;
}

// A payment method is a word such as "bkash": it is shown in every player's public list.
bool PlainText(const std::string& s) {
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != ' ' && c != '-' && c != '_' && c != '.') return false;
    return true;
}

// Control characters (C0, DEL, C1) and the Unicode direction and invisible format characters,
// which could make an operator's screen show another number than the one stored.
bool HasControlCharacters(const std::string& s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;  // U+0080..U+009F
        if (c == 0xE2 && i + 2 < s.size()) {
            unsigned char b = static_cast<unsigned char>(s[i + 1]), d = static_cast<unsigned char>(s[i + 2]);
            if (b == 0x80 && ((d >= 0x8B && d <= 0x8F) || (d >= 0xAA && d <= 0xAE))) return true;  // U+200B..F, U+202A..E
            if (b == 0x81 && d >= 0xA0 && d <= 0xAF) return true;                                  // U+2060..U+206F
        }
        if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBB &&
            static_cast<unsigned char>(s[i + 2]) == 0xBF)
            return true;  // U+FEFF
    }
    return false;
}

std::string NewPublicId() {
    std::string id = "TX" + RandomHex(6);
    for (auto& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

// Where a keyed request's first answer is kept. On SQLite `keys` finds the row (every candidate
// is read back and compared); on PostgreSQL (`keys` null) the primary key does.
struct StoredKey {
    long long row = 0;  // SQLite's seq
    std::string bodyHash;
    long long balance = 0, serveAds = 0, createdAt = 0;
};

std::optional<StoredKey> FindKey(Db& db, const ReplayKeys* keys, long long account, const std::string& endpoint,
                                 const std::string& key) {
    if (!keys) {
        auto r = db.QueryOne("SELECT body_hash, balance, serve_ads, created_at FROM idempotency WHERE account_key = ? AND "
                             "endpoint = ? AND idem_key = ?",
                             {account, endpoint, key});
        if (!r) return std::nullopt;
        return StoredKey{0, AsText((*r)[0]), AsInt((*r)[1]), AsInt((*r)[2]), AsInt((*r)[3])};
    }
    for (long long seq : keys->Candidates(keys->Hash(account, endpoint, key))) {
        auto r = db.QueryOne("SELECT account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at FROM idempotency "
                             "WHERE seq = ?",
                             {seq});
        if (r && AsInt((*r)[0]) == account && AsText((*r)[1]) == endpoint && AsText((*r)[2]) == key)
            return StoredKey{seq, AsText((*r)[3]), AsInt((*r)[4]), AsInt((*r)[5]), AsInt((*r)[6])};
    }
    return std::nullopt;
}

// A keyed request seen before, within its window: the same body replays the first answer
// (rolling back whatever this unit changed), another body is refused. A key past its window
// counts as new: its row is returned, for the caller to replace.
std::optional<StoredKey> ReplayIfSeen(Db& db, const ReplayKeys* keys, const Account& a, const std::string& endpoint,
                                      const std::string& key, const std::string& bodyHash, long long retention) {
    if (key.empty()) return std::nullopt;
    auto stored = FindKey(db, keys, a.key, endpoint, key);
    if (!stored || stored->createdAt <= NowSeconds() - retention) return stored;
    if (stored->bodyHash != bodyHash) throw Refuse(422, 4090, "this Idempotency-Key was used for another request");
    Account first = a;
    first.balance = stored->balance;
    first.serveAds = static_cast<int>(stored->serveAds);
    throw Refusal{LoginReply(first)};
}

// Keeps the answer `a` of a keyed request; returns its row on SQLite. A row of the same key past
// its window is overwritten on PostgreSQL; on SQLite the caller deletes it (ForgetPast).
long long Remember(Db& db, ReplayKeys* keys, const Account& a, const std::string& endpoint, const std::string& key,
                   const std::string& bodyHash) {
    if (key.empty()) return 0;
    if (!keys) {
        db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_key, endpoint, idem_key) DO UPDATE SET "
                "body_hash = excluded.body_hash, balance = excluded.balance, serve_ads = excluded.serve_ads, "
                "created_at = excluded.created_at",
                {a.key, endpoint, key, bodyHash, a.balance, static_cast<long long>(a.serveAds), NowSeconds()});
        return 0;
    }
    db.Exec("INSERT INTO idempotency (account_key, endpoint, idem_key, body_hash, balance, serve_ads, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {a.key, endpoint, key, bodyHash, a.balance, static_cast<long long>(a.serveAds), NowSeconds()});
    long long seq = db.LastInsertRow();
    keys->Add(keys->Hash(a.key, endpoint, key), seq);
    return seq;
}

// On SQLite, a key that counted as new again has two rows until here: the older one goes.
void ForgetPast(Db& db, const ReplayKeys* keys, const std::optional<StoredKey>& past) {
    if (keys && past) db.Exec("DELETE FROM idempotency WHERE seq = ?", {past->row});
}

const char* kRedemptionColumns =
    "public_id, points, amount, currency, payment_method, payment_account, status, sender, completed_at";

Account CreditOnPostgres(Db& db, const std::string& id, const std::string& username, long long amount, long long dayCap,
                         const std::string& key, const std::string& hash, long long retention, const std::string& stream,
                         long long sequence) {
    long long now = NowSeconds();
    try {
        auto row = db.QueryOne("SELECT * FROM m3_credit(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                               {id, username, amount, TodayUtc(), dayCap, now, key, hash, now - retention, stream, sequence});
        if (!row) throw DbError("m3_credit answered nothing");
        Account a = ToAccount(*row);
        a.creditSequence = AsInt((*row)[9]);
        return a;
    } catch (const DbError& e) {
        if (e.state == "M3006") throw Refuse(401, 4006, "unknown account");
        if (e.state == "M3052") throw Refuse(422, 4052, "daily credit limit reached");
        if (e.state == "M3090") throw Refuse(422, 4090, "this Idempotency-Key was used for another request");
        throw;
    }
}

std::vector<Redemption> ToRedemptions(const std::vector<Row>& rows) {
    std::vector<Redemption> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({AsText(r[0]), AsInt(r[1]), AsReal(r[2]), AsText(r[3]), AsText(r[4]), AsText(r[5]), AsText(r[6]),
                       AsText(r[7]), AsText(r[8])});
    return out;
}

// Sends a store result: the value through `build`, or the refusal or failure as it is.
template <class T, class B>
void AnswerWith(const Api::Call& call, Result<T> result, B build) {
    if (auto* failure = std::get_if<Reply>(&result)) return call.Answer(std::move(*failure));
    call.respond([value = std::move(std::get<T>(result)), build = std::move(build)]() mutable { return build(value); });
}

Reply Busy(const std::string& what) { return ErrorReply(503, 5031, "too many " + what + " at once; try again in a minute"); }

}  // namespace

std::string MaskAccount(const std::string& account) {
    if (account.size() <= 6) return std::string(account.size(), '*');
    return account.substr(0, 3) + std::string(account.size() - 6, '*') + account.substr(account.size() - 3);
}

long long NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string TodayUtc() { return UtcDate(NowSeconds()); }

std::string UtcDate(long long epochSeconds) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string NowText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

Api::Api(Settings settings, Store& store, HashPool& hashing)
    : settings_(std::move(settings)), store_(store), hashing_(hashing), tokens_(settings_) {
    using namespace Protocol::Endpoint;
    routes_ = {{kRegister, &Api::Register},
               {kLogin, &Api::Login},
               {kAddPoint, &Api::AddPoint},
               {kRedeem, &Api::Redeem},
               {kUserTransactions, &Api::Transactions},
               {kTransactions, &Api::PublicTransactions},
               {kUpdatePaymentOptions, &Api::UpdatePaymentOptions},
               {kBalance, &Api::Balance}};
}

std::string_view Api::EndpointName(const std::string& path) const {
    if (path == "/healthz") return "healthz";
    if (path.rfind(settings_.basePath, 0) == 0) {
        auto it = routes_.find(std::string_view(path).substr(settings_.basePath.size()));
        if (it != routes_.end()) return it->first;
    }
    return "unknown";
}

bool Api::Authenticate(const Call& call) const {
    // The game's key pair, compared in constant time against every accepted pair.
    std::string keyId = call.Header("x-api-b"), keySecret = call.Header("x-api-d");
    bool keyOk = false;
    for (const auto& [id, secret] : settings_.keyPairs) keyOk |= SameSecret(keyId, id) & SameSecret(keySecret, secret);
    if (!keyOk) {
        call.Answer(ErrorReply(401, 4001, "unknown key pair"));
        return false;
    }
    static const char* const tokenHeaders[4] = {"x-api-a", "x-api-c", "x-api-e", "x-api-f"};
    static const int tokenIndex[4] = {0, 2, 4, 5};
    for (int i = 0; i < 4; ++i)
        if (!tokens_.Valid(tokenIndex[i], call.Header(tokenHeaders[i]))) {
            call.Answer(ErrorReply(401, 4002, "bad device token"));
            return false;
        }
    return true;
}

void Api::Handle(Request request, Respond respond) {
    auto call = std::make_shared<Call>();
    call->respond = std::move(respond);
    const std::string& base = settings_.basePath;
    if (request.path.rfind(base, 0) != 0) return call->Answer(ErrorReply(404, 4040, "no such endpoint"));
    call->endpoint = request.path.substr(base.size());
    call->request = std::move(request);
    if (!Authenticate(*call)) return;

    if (!call->body.Parse(call->request.body)) return call->Answer(ErrorReply(400, 4000, "the body must be a JSON object"));
    auto route = routes_.find(call->endpoint);
    if (route == routes_.end()) return call->Answer(ErrorReply(404, 4040, "no such endpoint"));
    if (call->endpoint != "user/register" && call->endpoint != "user/login") {
        // Every other endpoint names the account by id and user name.
        Call& c = *call;
        std::string appVersion, email;
        if (!TextField(c.body, "id", c.id) || !TextField(c.body, "username", c.username) ||
            !TextField(c.body, "paymentMethod", c.paymentMethod) || !TextField(c.body, "paymentAccount", c.paymentAccount) ||
            !TextField(c.body, "appVersion", appVersion) || !TextField(c.body, "email", email))
            return c.Answer(ErrorReply(400, 4000, "wrong type of a field"));
        for (const std::string* text : {&c.id, &c.username, &c.paymentMethod, &c.paymentAccount, &appVersion, &email})
            if (HasControlByte(*text)) return c.Answer(ErrorReply(400, 4000, "a text field holds a control character"));
        if (c.id.empty() || c.username.empty()) return c.Answer(ErrorReply(401, 4006, "unknown account"));
        const BodyFields::Field& point = c.body.Get("point");
        if (point.kind != BodyFields::Kind::Absent) {
            if (point.kind != BodyFields::Kind::Number) return c.Answer(ErrorReply(400, 4000, "point must be a number"));
            c.point = point.number;
        }
        if (!std::isfinite(c.point) || c.point < 0)
            return c.Answer(ErrorReply(400, 4001, "point must be a finite number, 0 or more"));
        c.idemKey = c.Header("idempotency-key");
        if (c.idemKey.size() > 128) return c.Answer(ErrorReply(400, 4000, "Idempotency-Key is too long"));
        if (!c.idemKey.empty()) c.bodyHash = Md5Hex(c.request.body);  // only replays need it
        // A credit names its stream and sequence together or not at all; a balance read may name
        // its stream. Other endpoints do not read them.
        bool credit = c.endpoint == Protocol::Endpoint::kAddPoint, balance = c.endpoint == Protocol::Endpoint::kBalance;
        bool hasStream = c.HasHeader("credit-stream"), hasSequence = c.HasHeader("credit-sequence");
        if ((credit && (hasStream || hasSequence)) || (balance && hasStream)) {
            if (credit && hasStream != hasSequence)
                return c.Answer(ErrorReply(400, 4000, "Credit-Stream and Credit-Sequence go together"));
            c.stream = c.Header("credit-stream");
            if (!ValidStream(c.stream)) return c.Answer(ErrorReply(400, 4000, "Credit-Stream must be 32 lowercase hexadecimal digits"));
            if (credit && !ParseSequence(c.Header("credit-sequence"), c.sequence))
                return c.Answer(ErrorReply(400, 4000, "Credit-Sequence must be a whole number from 1 to 9007199254740991"));
        }
        c.Release();
    }
    (this->*(route->second))(call);
}

namespace {
// The user name and password of a register or login body; false once it has answered a wrong type.
// A password may hold any character: only its hash is stored.
bool Credentials(Api::Call& call, std::string& username, std::string& password) {
    if (!TextField(call.body, "username", username) || !TextField(call.body, "password", password)) {
        call.Answer(ErrorReply(400, 4000, "username and password must be texts"));
        return false;
    }
    if (HasControlByte(username)) {
        call.Answer(ErrorReply(400, 4000, "a text field holds a control character"));
        return false;
    }
    return true;
}
}  // namespace

void Api::Register(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    std::string username, password;
    if (!Credentials(call, username, password)) return;
    if (!ValidName(username, 8, 64) || password.size() < 8 || password.size() > 128)
        return call.Answer(ErrorReply(400, 4011, "user name 8 to 64 printable characters, password 8 to 128"));
    call.Release();  // keeps the source address
    int limit = settings_.registrationsPerAddressPerHour;
    // The address's count and the name are checked before the costly hash is made.
    store_.Write(
        [username, source = self->request.source, limit](Db& db) {
            if (!Hit(db, "register", source, 3600, limit)) return 429;
            return db.QueryOne("SELECT 1 FROM accounts WHERE username = ?", {username}) ? 409 : 0;
        },
        [this, self, username, password](Result<int> checked) {
            if (auto* f = std::get_if<Reply>(&checked)) return self->Answer(*f);
            if (std::get<int>(checked) == 429)
                return self->Answer(ErrorReply(429, 4290, "too many sign-ups from this address; try again in an hour"));
            if (std::get<int>(checked) == 409) return self->Answer(ErrorReply(409, 4012, "this user name is taken"));
            bool queued = hashing_.Post([this, self, username, password] {
                std::string hash;
                try {
                    hash = HashPassword(password);
                } catch (const std::exception&) {
                    return self->Answer(Busy("sign-ups"));  // no memory for the hash now
                }
                store_.Write(
                    [username, hash](Db& db) {
                        Account a;
                        a.id = RandomHex(16);  // 128 bits, the account's secret handle
                        a.username = username;
                        for (int tries = 0;; ++tries) {
                            a.accountNumber = std::to_string(100000000 + std::stoll(RandomHex(4), nullptr, 16) % 900000000);
                            if (!db.QueryOne("SELECT 1 FROM accounts WHERE account_number = ?", {a.accountNumber}) || tries > 5)
                                break;
                        }
                        try {
                            a.key = AsInt((*db.QueryOne("INSERT INTO accounts (id, account_number, username, password_hash, created_at) "
                                                        "VALUES (?, ?, ?, ?, ?) RETURNING account_key",
                                                        {a.id, a.accountNumber, username, hash, NowSeconds()}))[0]);
                        } catch (const DbError& e) {
                            if (e.uniqueViolation) throw Refuse(409, 4012, "this user name is taken");
                            throw;
                        }
                        db.Exec("INSERT INTO balances (account_key) VALUES (?)", {a.key});
                        return a;
                    },
                    [self](Result<Account> r) { AnswerWith(*self, std::move(r), [](const Account& a) { return LoginReply(a); }); });
            });
            if (!queued) self->Answer(Busy("sign-ups"));
        });
}

namespace {
struct LoginTarget {
    long long key = 0;  // 0: no such user
    std::string hash;
};
struct LoginOutcome {
    bool ok = false;
    Account account;
};
}  // namespace

namespace {
// A name is locked when this many sources have each failed `lockoutFailures` times on it within
// the window: one source alone (the owner's own device, or an attacker's) is only slowed down.
constexpr long long kLockSources = 3;
// The longest wait a source is asked for (its waits double with every failure past the threshold).
constexpr long long kMaxLoginWaitSeconds = 300;

// Waits are kept in milliseconds, so that a wait of a second is a second, whenever it starts.
long long NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Reply LoginThrottled(long long millis) {
    Reply r = ErrorReply(429, Protocol::kLoginThrottled, "too many failed logins from this address; try again later");
    r.retryAfter = std::max(1LL, (millis + 999) / 1000);
    return r;
}
}  // namespace

void Api::Login(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    std::string username, password;
    if (!Credentials(call, username, password)) return;
    call.Release();  // keeps the source address
    int limit = settings_.loginsPerAddressPerMinute;
    // An unknown user, a locked account and a wrong password get the same answer after the
    // same work: the same two units of work with the same statements, and one password
    // verification. Failures are counted per user name tried (an account's or not) and source.
    store_.Write(
        [username, source = self->request.source, limit](Db& db) {
            if (!Hit(db, "login", source, 60, limit)) throw Refuse(429, 4290, "too many logins from this address; wait a minute");
            long long now = NowMillis();
            auto failed = db.QueryOne("SELECT blocked_until FROM login_failures WHERE subject = ? AND source = ?", {username, source});
            if (failed && AsInt((*failed)[0]) > now) throw Refusal{LoginThrottled(AsInt((*failed)[0]) - now)};
            LoginTarget t;
            if (auto row = db.QueryOne("SELECT account_key, password_hash FROM accounts WHERE username = ?", {username})) {
                t.key = AsInt((*row)[0]);
                t.hash = AsText((*row)[1]);
            }
            return t;
        },
        [this, self, username, password](Result<LoginTarget> found) {
            if (auto* f = std::get_if<Reply>(&found)) return self->Answer(*f);
            LoginTarget target = std::get<LoginTarget>(std::move(found));
            bool queued = hashing_.Post([this, self, username, password, target] {
                bool ok = VerifyPassword(target.key ? target.hash : DecoyHash(), password) && target.key;
                long long threshold = settings_.lockoutFailures, window = settings_.lockoutSeconds;
                store_.Write(
                    [key = target.key, username, source = self->request.source, ok, threshold, window](Db& db) {
                        long long now = NowSeconds();
                        std::string sql = std::string("SELECT ") + kAccountColumns + kAccountTables + " WHERE a.account_key = ?";
                        if (db.postgres()) sql += " FOR UPDATE";
                        auto row = db.QueryOne(sql, {key});
                        long long sources = AsInt((*db.QueryOne("SELECT COUNT(*) FROM login_failures WHERE subject = ? AND "
                                                                "failures >= ? AND last_failure_at > ?",
                                                                {username, threshold, now - window}))[0]);
                        LoginOutcome out;
                        out.ok = ok && row && sources < kLockSources;
                        if (out.ok) {
                            out.account = ToAccount(*row);
                            db.Exec("DELETE FROM login_failures WHERE subject = ? AND source = ?", {username, source});
                            return out;
                        }
                        // The failure is recorded (it is answered without a rollback). A count whose
                        // last failure is older than the window starts again.
                        auto counted = db.QueryOne(
                            "INSERT INTO login_failures (subject, source, failures, last_failure_at, blocked_until) VALUES (?, ?, 1, ?, 0) "
                            "ON CONFLICT (subject, source) DO UPDATE SET failures = CASE WHEN login_failures.last_failure_at > ? "
                            "THEN login_failures.failures + 1 ELSE 1 END, last_failure_at = excluded.last_failure_at "
                            "RETURNING failures",
                            {username, source, now, now - window});
                        long long failures = counted ? AsInt((*counted)[0]) : 1;
                        if (failures >= threshold) {
                            long long past = std::min<long long>(failures - threshold, 20);
                            long long wait = std::min({1LL << past, kMaxLoginWaitSeconds, window});
                            db.Exec("UPDATE login_failures SET blocked_until = ? WHERE subject = ? AND source = ?",
                                    {NowMillis() + wait * 1000, username, source});
                        }
                        return out;
                    },
                    [self](Result<LoginOutcome> r) {
                        AnswerWith(*self, std::move(r), [](const LoginOutcome& o) {
                            return o.ok ? LoginReply(o.account) : ErrorReply(401, 4009, "wrong user name or password");
                        });
                    });
            });
            if (!queued) self->Answer(Busy("logins"));
        });
}

void Api::RefuseUnlessReplayed(const std::shared_ptr<Call>& self, Reply refusal) {
    if (self->idemKey.empty() && self->stream.empty()) return self->Answer(std::move(refusal));
    store_.Read(
        [id = self->id, username = self->username, key = self->idemKey, hash = self->bodyHash, stream = self->stream,
         sequence = self->sequence, retention = settings_.idempotencyRetentionSeconds, refusal,
         keys = store_.replayKeys()](Db& db) -> Account {
            Account a = Owned(db, id, username, false);
            a.creditSequence = stream.empty() ? 0 : LastSequence(db, a.key, stream);
            if (!stream.empty() && sequence <= *a.creditSequence) return a;  // counted before: the balance now
            ReplayIfSeen(db, keys, a, "addpoint", key, hash, retention);
            throw Refusal{refusal};
        },
        [self](Result<Account> r) { AnswerWith(*self, std::move(r), [](const Account& a) { return LoginReply(a); }); });
}

void Api::AddPoint(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    if (call.point > settings_.creditCapPerRequest)
        return RefuseUnlessReplayed(self, ErrorReply(422, 4051, "too many points in one request"));
    long long amount = std::llround(call.point * 100.0);
    // A credit of nothing changes no balance but would store a row (and a key) for good.
    if (amount <= 0) return call.Answer(ErrorReply(400, 4001, "point must be at least 0.01"));
    long long dayCap = std::llround(settings_.creditCapPerDay * 100.0);
    if (amount > dayCap) return RefuseUnlessReplayed(self, ErrorReply(422, 4052, "daily credit limit reached"));
    long long retention = settings_.idempotencyRetentionSeconds;
    // One statement on PostgreSQL (one round trip). On SQLite a refusal leaves nothing changed
    // (the one change before the cap check is undone), so the writer needs no savepoint for it;
    // and the account is read with a SELECT and changed by its key, which is cheaper than an
    // UPDATE ... RETURNING (SQLite gathers RETURNING rows in a temporary table of their own).
    store_.WriteStatement(
        [id = self->id, username = self->username, key = self->idemKey, hash = self->bodyHash, stream = self->stream,
         sequence = self->sequence, amount, dayCap, retention, keys = store_.replayKeys()](Db& db) {
            if (db.postgres()) return CreditOnPostgres(db, id, username, amount, dayCap, key, hash, retention, stream, sequence);
            Account a = Owned(db, id, username, false);
            // A sequence of the stream not above the last one committed was counted before, however
            // long ago: answered with the balance now, nothing changed. A key's window is not needed
            // for it, nor the caps.
            a.creditSequence = stream.empty() ? 0 : LastSequence(db, a.key, stream);
            if (!stream.empty() && sequence <= *a.creditSequence) return a;
            // A new key is stored at once, with the answer it is going to get; a key seen before
            // is a replay or a misuse (thrown before anything changed), or past its window: then it
            // counts as new, and its old row goes once the credit is made.
            auto past = ReplayIfSeen(db, keys, a, "addpoint", key, hash, retention);
            Account answer = a;
            answer.balance += amount;
            if (!stream.empty()) answer.creditSequence = sequence;
            long long stored = Remember(db, keys, answer, "addpoint", key, hash);
            // The ledger's date and the daily total's day number, from one reading of the clock.
            long long now = NowSeconds();
            std::string day = UtcDate(now);
            // The day's running total, kept beside the ledger so that the check stays cheap;
            // over the cap it changes nothing.
            db.Exec("INSERT INTO daily_credits (epoch_day, account_key, total) VALUES (?, ?, ?) ON CONFLICT (epoch_day, account_key) "
                    "DO UPDATE SET total = daily_credits.total + excluded.total WHERE daily_credits.total + excluded.total <= ?",
                    {now / 86400, a.key, amount, dayCap});
            if (db.Changes() != 1) {
                // A refused credit keeps no key: the client may send it again another day.
                if (stored) db.Exec("DELETE FROM idempotency WHERE seq = ?", {stored});
                throw Refuse(422, 4052, "daily credit limit reached");
            }
            // The stream's sequence moves in the same transaction as the balance, and only here:
            // a refusal leaves it where it was. Checked above to be higher than the row's.
            if (!stream.empty())
                db.Exec("INSERT INTO credit_streams (account_key, stream, last_sequence) VALUES (?, ?, ?) "
                        "ON CONFLICT (account_key, stream) DO UPDATE SET last_sequence = excluded.last_sequence",
                        {a.key, stream, sequence});
            db.Exec("UPDATE balances SET balance = balance + ? WHERE account_key = ?", {amount, a.key});
            db.Exec("INSERT INTO ledger (account_key, kind, amount, day, created_at) VALUES (?, 'credit', ?, ?, ?)",
                    {a.key, amount, day, now});
            ForgetPast(db, keys, past);
            return answer;
        },
        [self](Result<Account> r) { AnswerWith(*self, std::move(r), [](const Account& a) { return LoginReply(a); }); });
}

void Api::Redeem(const std::shared_ptr<Call>& self) {
    long long requested = std::llround(self->point * 100.0);
    long long minimum = settings_.redeemMinimum * 100;
    long long retention = settings_.idempotencyRetentionSeconds;
    int perPayout = settings_.redemptionsPerPayoutNumberPerDay;
    store_.Write(
        [id = self->id, username = self->username, key = self->idemKey, hash = self->bodyHash, requested, minimum, retention,
         perPayout, keys = store_.replayKeys()](Db& db) {
            Account a = Owned(db, id, username, true);
            auto past = ReplayIfSeen(db, keys, a, "redeem", key, hash, retention);
            if (!ValidPayout(a.paymentAccount)) throw Refuse(422, 4031, "the payout number is not valid");
            long long points = std::min(requested, a.balance);  // never more than the account holds
            if (points < minimum) throw Refuse(422, 4021, "below the redemption minimum");
            // Many fresh accounts paying out to one number would get round the daily cap.
            if (!Hit(db, "redeem", a.paymentAccount, 86400, perPayout))
                throw Refuse(429, Protocol::kPayoutNumberDailyLimit, "this payout number has had its redemptions for today");
            db.Exec("UPDATE balances SET balance = balance - ? WHERE account_key = ? AND balance >= ?", {points, a.key, points});
            if (db.Changes() != 1) throw Refuse(422, 4021, "below the redemption minimum");
            std::string publicId = NewPublicId();
            double taka = static_cast<double>(points) / 100.0 * 20.0 / 5000.0;
            db.Exec("INSERT INTO redemptions (public_id, account_key, points, amount, currency, payment_method, payment_account, "
                    "status, created_at) VALUES (?, ?, ?, ?, 'BDT', ?, ?, 'pending', ?)",
                    {publicId, a.key, points, taka, a.paymentMethod.empty() ? std::string("bkash") : a.paymentMethod,
                     a.paymentAccount, NowSeconds()});
            db.Exec("INSERT INTO ledger (account_key, kind, amount, day, reference, created_at) VALUES (?, 'redemption', ?, ?, ?, ?)",
                    {a.key, -points, TodayUtc(), publicId, NowSeconds()});
            db.Exec("UPDATE list_version SET v = v + 1");
            a.balance -= points;
            Remember(db, keys, a, "redeem", key, hash);
            ForgetPast(db, keys, past);
            return a;
        },
        [self](Result<Account> r) { AnswerWith(*self, std::move(r), [](const Account& a) { return LoginReply(a); }); });
}

void Api::Balance(const std::shared_ptr<Call>& self) {
    store_.Read(
        [id = self->id, username = self->username, stream = self->stream](Db& db) {
            // One statement, so that the balance and the sequence are of one moment.
            static const std::string sql = std::string("SELECT ") + kAccountColumns + ", COALESCE(s.last_sequence, 0)" +
                                           kAccountTables +
                                           " LEFT JOIN credit_streams s ON s.account_key = a.account_key AND s.stream = ?"
                                           " WHERE a.id = ? AND a.username = ?";
            auto row = db.QueryOne(sql, {stream, id, username});
            if (!row) throw Refuse(401, Protocol::kUnknownAccount, "unknown account");
            Account a = ToAccount(*row);
            a.creditSequence = AsInt((*row)[9]);
            return a;
        },
        [self](Result<Account> r) { AnswerWith(*self, std::move(r), [](const Account& a) { return LoginReply(a); }); });
}

void Api::Transactions(const std::shared_ptr<Call>& self) {
    store_.Read(
        [id = self->id, username = self->username](Db& db) {
            Account a = Owned(db, id, username, false);
            return ToRedemptions(db.Query(std::string("SELECT ") + kRedemptionColumns +
                                              " FROM redemptions WHERE account_key = ? ORDER BY seq DESC LIMIT 100",
                                          {a.key}));
        },
        [self](Result<std::vector<Redemption>> r) {
            AnswerWith(*self, std::move(r), [](const std::vector<Redemption>& rows) { return ListReply(ListMembers(rows, false)); });
        });
}

namespace {
struct PublicRead {
    long long version = 0;
    bool fresh = false;  // false: the kept text is still the list
    std::vector<Redemption> rows;
};
}  // namespace

void Api::PublicTransactions(const std::shared_ptr<Call>& self) {
    long long keptVersion;
    {
        std::lock_guard<std::mutex> lock(publicMutex_);
        keptVersion = publicVersion_;
    }
    store_.Read(
        [id = self->id, username = self->username, keptVersion](Db& db) {
            Owned(db, id, username, false);  // the list is for players only
            // The version first: rows read after it are at least as new as it says.
            PublicRead r;
            r.version = AsInt((*db.QueryOne("SELECT v FROM list_version"))[0]);
            if (r.version == keptVersion) return r;
            r.fresh = true;
            r.rows = ToRedemptions(db.Query(std::string("SELECT ") + kRedemptionColumns + " FROM redemptions ORDER BY seq DESC LIMIT 20"));
            return r;
        },
        [this, self](Result<PublicRead> r) {
            if (auto* f = std::get_if<Reply>(&r)) return self->Answer(*f);
            self->respond([this, read = std::get<PublicRead>(std::move(r))] {
                std::lock_guard<std::mutex> lock(publicMutex_);
                if (!read.fresh) return ListReply(publicData_);
                std::string members = ListMembers(read.rows, true);
                if (read.version >= publicVersion_) {  // an older read finishing late keeps the newer text
                    publicData_ = members;
                    publicVersion_ = read.version;
                }
                return ListReply(members);
            });
        });
}

void Api::UpdatePaymentOptions(const std::shared_ptr<Call>& self) {
    Call& call = *self;
    if (call.paymentMethod.size() > 32 || call.paymentAccount.size() > 32)
        return call.Answer(ErrorReply(400, 4000, "payment method and account are at most 32 characters"));
    if (!PlainText(call.paymentMethod))
        return call.Answer(ErrorReply(400, 4000, "the payment method is a word of letters and digits, such as bkash"));
    if (HasControlCharacters(call.paymentAccount))
        return call.Answer(ErrorReply(400, 4000, "the payment account holds a control character"));
    store_.Write(
        [id = self->id, username = self->username, method = self->paymentMethod, account = self->paymentAccount,
         source = self->request.source](Db& db) {
            Account a = Owned(db, id, username, true);
            if (a.paymentMethod != method || a.paymentAccount != account) {
                db.Exec("UPDATE accounts SET payment_method = ?, payment_account = ? WHERE account_key = ?", {method, account, a.key});
                // Every change of where the money goes is kept, for disputes.
                db.Exec("INSERT INTO payout_changes (account_key, old_method, old_account, new_method, new_account, source, changed_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)",
                        {a.key, a.paymentMethod, a.paymentAccount, method, account, source, NowSeconds()});
                a.paymentMethod = method;
                a.paymentAccount = account;
            }
            return a;
        },
        [self](Result<Account> r) { AnswerWith(*self, std::move(r), [](const Account& a) { return LoginReply(a); }); });
}

namespace {
// Replay rows deleted by one unit: a millisecond or two of the writer, so that credits go on
// between the parts of a long list (a minute of keys at a busy hour is tens of thousands).
constexpr long long kExpiryPart = 2000;

// Deletes the replay rows past their window, a part at a time; each part queues the next.
void ExpireReplayRows(Store& store, long long cutoff) {
    store.Write(
        [cutoff, keys = store.replayKeys()](Db& db) {
            if (!keys) {
                db.Exec("DELETE FROM idempotency WHERE created_at <= ?", {cutoff});
                return false;
            }
            // The rows are in the order of their time: those before the first one still in its
            // window go (a row kept out of order by a clock set back goes a little later, and
            // counts as past its window meanwhile), and the index may reuse their slots. The
            // floor never passes the number the next row gets.
            auto last = db.QueryOne("SELECT seq FROM sqlite_sequence WHERE name = 'idempotency'");
            long long next = last ? AsInt((*last)[0]) + 1 : 1;
            auto lowest = db.QueryOne("SELECT min(seq) FROM idempotency");
            if (!lowest || std::holds_alternative<std::nullptr_t>((*lowest)[0])) {
                keys->SetFloor(next);
                return false;
            }
            long long low = AsInt((*lowest)[0]), end = std::min(low + kExpiryPart, next);
            auto kept = db.QueryOne("SELECT seq FROM idempotency WHERE seq >= ? AND seq < ? AND created_at > ? ORDER BY seq LIMIT 1",
                                    {low, end, cutoff});
            long long floor = kept ? AsInt((*kept)[0]) : end;
            db.Exec("DELETE FROM idempotency WHERE seq < ?", {floor});
            keys->SetFloor(floor);
            return !kept && floor < next;  // a whole part went: the next may have gone too
        },
        [&store, cutoff](Result<bool> more) {
            if (auto* m = std::get_if<bool>(&more); m && *m) ExpireReplayRows(store, cutoff);
        });
}
}  // namespace

void Api::Expire() {
    ExpireReplayRows(store_, NowSeconds() - settings_.idempotencyRetentionSeconds);
    store_.Write(
        [](Db& db) {
            db.Exec("DELETE FROM rate_limits WHERE window_start < ?", {NowSeconds() - 2 * 86400});
            return 0;
        },
        [](Result<int>) {});
    // Failed logins past their window no longer count (nor block: a wait is never longer).
    store_.Write(
        [window = settings_.lockoutSeconds](Db& db) {
            db.Exec("DELETE FROM login_failures WHERE last_failure_at <= ?", {NowSeconds() - window});
            return 0;
        },
        [](Result<int>) {});
}

}  // namespace Server
