#include "server/api.hpp"

#include <boost/asio/post.hpp>
#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "server/passwords.hpp"

namespace Server {

namespace {

using Json = nlohmann::ordered_json;

long long Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Reply Error(int http, int code, const std::string& message) {
    Json j;
    j["status"] = "error";
    j["errorCode"] = code;
    j["message"] = message;
    return {http, j.dump()};
}
Refusal Refuse(int http, int code, const std::string& message) { return Refusal{Error(http, code, message)}; }

double Beans(long long hundredths) { return static_cast<double>(hundredths) / 100.0; }

struct Account {
    std::string id, accountNumber, username, passwordHash, email, paymentMethod, paymentAccount;
    long long balance = 0;  // hundredths of a bean
    int serveAds = 1;
    int failedLogins = 0;
    long long firstFailureAt = 0, lockedUntil = 0;
};

const char* kAccountColumns =
    "id, account_number, username, password_hash, email, payment_method, payment_account, balance, serve_ads, "
    "failed_logins, first_failure_at, locked_until";

Account ToAccount(const Row& r) {
    Account a;
    a.id = AsText(r[0]);
    a.accountNumber = AsText(r[1]);
    a.username = AsText(r[2]);
    a.passwordHash = AsText(r[3]);
    a.email = AsText(r[4]);
    a.paymentMethod = AsText(r[5]);
    a.paymentAccount = AsText(r[6]);
    a.balance = AsInt(r[7]);
    a.serveAds = static_cast<int>(AsInt(r[8]));
    a.failedLogins = static_cast<int>(AsInt(r[9]));
    a.firstFailureAt = AsInt(r[10]);
    a.lockedUntil = AsInt(r[11]);
    return a;
}

std::optional<Account> FindBy(Db& db, const char* column, const std::string& value) {
    auto row = db.QueryOne(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + column + " = ?", {value});
    if (!row) return std::nullopt;
    return ToAccount(*row);
}

// The account named by `id`, if `username` belongs to it. The row is locked first when the
// caller is going to change it, so that concurrent changes of one account queue up.
Account Owned(Db& db, const std::string& id, const std::string& username, bool lock) {
    if (lock) db.Exec("UPDATE accounts SET serve_ads = serve_ads WHERE id = ?", {id});
    auto a = FindBy(db, "id", id);
    if (!a || !SameSecret(a->username, username)) throw Refuse(401, 4006, "unknown account");
    return *a;
}

Reply LoginResponse(const Account& a) {
    Json data;
    data["id"] = a.id;
    data["accountNumber"] = a.accountNumber;
    data["username"] = a.username;
    data["password"] = "";  // never sent back
    data["email"] = a.email;
    data["paymentMethod"] = a.paymentMethod;
    data["paymentAccount"] = a.paymentAccount;
    data["point"] = Beans(a.balance);
    data["serveAds"] = a.serveAds;
    Json j;
    j["status"] = "success";
    j["errorCode"] = 0;
    j["message"] = "";
    j["data"] = data;
    return {200, j.dump()};
}

// A text field: absent is "", another JSON type is an error.
bool TextField(const Json& body, const char* name, std::string& out) {
    if (!body.contains(name)) {
        out.clear();
        return true;
    }
    if (!body[name].is_string()) return false;
    out = body[name].get<std::string>();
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

// Replays a stored answer for the same key and body; refuses the key with another body.
std::optional<Reply> Replay(Db& db, const std::string& account, const std::string& endpoint, const std::string& key,
                            const std::string& bodyHash) {
    if (key.empty()) return std::nullopt;
    auto row = db.QueryOne("SELECT body_hash, http, response FROM idempotency WHERE account_id = ? AND endpoint = ? AND idem_key = ?",
                           {account, endpoint, key});
    if (!row) return std::nullopt;
    if (AsText((*row)[0]) != bodyHash) throw Refuse(422, 4090, "this Idempotency-Key was used for another request");
    return Reply{static_cast<int>(AsInt((*row)[1])), AsText((*row)[2])};
}

void Remember(Db& db, const std::string& account, const std::string& endpoint, const std::string& key,
              const std::string& bodyHash, const Reply& r) {
    if (key.empty()) return;
    db.Exec("INSERT INTO idempotency (account_id, endpoint, idem_key, body_hash, http, response) VALUES (?, ?, ?, ?, ?, ?)",
            {account, endpoint, key, bodyHash, static_cast<long long>(r.http), r.body});
}

Json RedemptionJson(const Row& r, bool masked) {
    Json t;
    t["transaction_id_public"] = AsText(r[0]);
    t["redeem_point"] = Beans(AsInt(r[1]));
    t["amount"] = AsReal(r[2]);
    t["currency"] = AsText(r[3]);
    t["payment_method"] = AsText(r[4]);
    t["payment_account"] = masked ? MaskAccount(AsText(r[5])) : AsText(r[5]);
    t["payment_status"] = AsText(r[6]);
    t["sender_account"] = AsText(r[7]);
    t["payment_complete_date"] = AsText(r[8]);
    t["info"] = "";
    return t;
}

Reply TransactionsResponse(const std::vector<Row>& rows, bool masked) {
    Json data = Json::array();
    for (const Row& r : rows) data.push_back(RedemptionJson(r, masked));
    Json j;
    j["status"] = "success";
    j["errorCode"] = 0;
    j["message"] = "";
    j["entries"] = data.size();
    j["data"] = data;
    return {200, j.dump()};
}

const char* kRedemptionColumns =
    "public_id, points, amount, currency, payment_method, payment_account, status, sender, completed_at";

}  // namespace

std::string MaskAccount(const std::string& account) {
    if (account.size() <= 6) return std::string(account.size(), '*');
    return account.substr(0, 3) + std::string(account.size() - 6, '*') + account.substr(account.size() - 3);
}

std::string TodayUtc() {
    std::time_t t = std::time(nullptr);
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

Api::Api(Settings settings, Store& store, boost::asio::thread_pool& cpu)
    : settings_(std::move(settings)), store_(store), cpu_(cpu), tokens_(settings_) {}

void Api::Handle(Request request, std::function<void(Reply)> respond) {
    const std::string& base = settings_.basePath;
    if (request.path.rfind(base, 0) != 0) return respond(Error(404, 4040, "no such endpoint"));
    std::string endpoint = request.path.substr(base.size());
    auto header = [&](const char* name) {
        auto it = request.headers.find(name);
        return it == request.headers.end() ? std::string() : it->second;
    };

    // The game's key pair, compared in constant time against every accepted pair.
    std::string keyId = header("x-api-b"), keySecret = header("x-api-d");
    bool keyOk = false;
    for (const auto& [id, secret] : settings_.keyPairs) keyOk |= SameSecret(keyId, id) & SameSecret(keySecret, secret);
    if (!keyOk) return respond(Error(401, 4001, "unknown key pair"));
    const char* tokenHeaders[4] = {"x-api-a", "x-api-c", "x-api-e", "x-api-f"};
    const int tokenIndex[4] = {0, 2, 4, 5};
    for (int i = 0; i < 4; ++i)
        if (!tokens_.Valid(tokenIndex[i], header(tokenHeaders[i]))) return respond(Error(401, 4002, "bad device token"));

    Json body = Json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return respond(Error(400, 4000, "the body must be a JSON object"));

    if (endpoint == "user/register" || endpoint == "user/login") {
        std::string username, password;
        if (!TextField(body, "username", username) || !TextField(body, "password", password))
            return respond(Error(400, 4000, "username and password must be texts"));
        if (endpoint == "user/register") {
            if (!ValidName(username, 8, 64) || password.size() < 8 || password.size() > 128)
                return respond(Error(400, 4011, "user name 8 to 64 printable characters, password 8 to 128"));
            boost::asio::post(cpu_, [this, username, password, respond] {
                std::string hash = HashPassword(password);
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
                        if (db.QueryOne("SELECT 1 FROM accounts WHERE username = ?", {username}))
                            throw Refuse(409, 4012, "this user name is taken");
                        try {
                            db.Exec("INSERT INTO accounts (id, account_number, username, password_hash, created_at) VALUES (?, ?, ?, ?, ?)",
                                    {a.id, a.accountNumber, username, hash, Now()});
                        } catch (const DbError& e) {
                            if (e.uniqueViolation) throw Refuse(409, 4012, "this user name is taken");
                            throw;
                        }
                        return LoginResponse(a);
                    },
                    respond);
            });
            return;
        }
        // Login: an unknown user, a locked account and a wrong password get the same answer after
        // the same work (one password verification).
        Reply found = store_.Read([&](Db& db) -> Reply {
            auto a = FindBy(db, "username", username);
            if (!a) return {0, ""};
            return {1, a->id};
        });
        std::string accountId = found.http == 1 ? found.body : std::string();
        boost::asio::post(cpu_, [this, accountId, username, password, respond] {
            Reply r = accountId.empty() ? Reply{0, ""} : store_.Read([&](Db& db) -> Reply {
                auto a = FindBy(db, "id", accountId);
                return a ? Reply{1, a->passwordHash} : Reply{0, ""};
            });
            bool ok = VerifyPassword(r.http == 1 ? r.body : DecoyHash(), password) && r.http == 1;
            if (accountId.empty()) {
                // Through the store like a real failure, so that the answer takes as long.
                store_.Write([](Db&) -> Reply { throw Refuse(401, 4009, "wrong user name or password"); }, respond);
                return;
            }
            long long failures = settings_.lockoutFailures, lockFor = settings_.lockoutSeconds;
            store_.Write(
                [accountId, ok, failures, lockFor](Db& db) {
                    long long now = Now();
                    db.Exec("UPDATE accounts SET serve_ads = serve_ads WHERE id = ?", {accountId});
                    auto a = FindBy(db, "id", accountId);
                    if (!a) throw Refuse(401, 4009, "wrong user name or password");
                    if (a->lockedUntil > now) throw Refuse(401, 4009, "wrong user name or password");
                    if (!ok) {
                        bool fresh = now - a->firstFailureAt > lockFor;
                        long long count = fresh ? 1 : a->failedLogins + 1;
                        long long first = fresh ? now : a->firstFailureAt;
                        long long lockedUntil = count >= failures ? now + lockFor : 0;
                        db.Exec("UPDATE accounts SET failed_logins = ?, first_failure_at = ?, locked_until = ? WHERE id = ?",
                                {count >= failures ? 0LL : count, first, lockedUntil, accountId});
                        // The failure is recorded: answer without rolling back.
                        return Error(401, 4009, "wrong user name or password");
                    }
                    db.Exec("UPDATE accounts SET failed_logins = 0, first_failure_at = 0 WHERE id = ?", {accountId});
                    return LoginResponse(*a);
                },
                respond);
        });
        return;
    }

    // Every other endpoint names the account by id and user name.
    std::string id, username, paymentMethod, paymentAccount, appVersion, email;
    if (!TextField(body, "id", id) || !TextField(body, "username", username) ||
        !TextField(body, "paymentMethod", paymentMethod) || !TextField(body, "paymentAccount", paymentAccount) ||
        !TextField(body, "appVersion", appVersion) || !TextField(body, "email", email))
        return respond(Error(400, 4000, "wrong type of a field"));
    if (id.empty() || username.empty()) return respond(Error(401, 4006, "unknown account"));
    double point = 0;
    if (body.contains("point")) {
        if (!body["point"].is_number()) return respond(Error(400, 4000, "point must be a number"));
        point = body["point"].get<double>();
    }
    if (!std::isfinite(point) || point < 0) return respond(Error(400, 4001, "point must be a finite number, 0 or more"));
    std::string key = header("idempotency-key");
    if (key.size() > 128) return respond(Error(400, 4000, "Idempotency-Key is too long"));
    std::string bodyHash = key.empty() ? std::string() : Md5Hex(request.body);  // only replays need it

    if (endpoint == "addpoint") {
        if (point > settings_.creditCapPerRequest) return respond(Error(422, 4051, "too many points in one request"));
        long long amount = std::llround(point * 100.0);
        long long dayCap = std::llround(settings_.creditCapPerDay * 100.0);
        store_.Write(
            [=](Db& db) {
                Account a = Owned(db, id, username, true);
                if (auto replay = Replay(db, id, endpoint, key, bodyHash)) return *replay;
                std::string day = TodayUtc();
                // The day's running total, kept beside the ledger so that the check stays cheap.
                auto sum = db.QueryOne("SELECT total FROM daily_credits WHERE account_id = ? AND day = ?", {id, day});
                long long today = sum ? AsInt((*sum)[0]) : 0;
                if (today + amount > dayCap) throw Refuse(422, 4052, "daily credit limit reached");
                if (sum)
                    db.Exec("UPDATE daily_credits SET total = total + ? WHERE account_id = ? AND day = ?", {amount, id, day});
                else
                    db.Exec("INSERT INTO daily_credits (account_id, day, total) VALUES (?, ?, ?)", {id, day, amount});
                db.Exec("UPDATE accounts SET balance = balance + ? WHERE id = ?", {amount, id});
                db.Exec("INSERT INTO ledger (account_id, kind, amount, day, created_at) VALUES (?, 'credit', ?, ?, ?)",
                        {id, amount, day, Now()});
                a.balance += amount;
                Reply r = LoginResponse(a);
                Remember(db, id, endpoint, key, bodyHash, r);
                return r;
            },
            respond);
        return;
    }
    if (endpoint == "redeem") {
        long long requested = std::llround(point * 100.0);
        long long minimum = settings_.redeemMinimum * 100;
        store_.Write(
            [=](Db& db) {
                Account a = Owned(db, id, username, true);
                if (auto replay = Replay(db, id, endpoint, key, bodyHash)) return *replay;
                if (!ValidPayout(a.paymentAccount)) throw Refuse(422, 4031, "the payout number is not valid");
                long long points = std::min(requested, a.balance);  // never more than the account holds
                if (points < minimum) throw Refuse(422, 4021, "below the redemption minimum");
                db.Exec("UPDATE accounts SET balance = balance - ? WHERE id = ? AND balance >= ?", {points, id, points});
                if (db.Changes() != 1) throw Refuse(422, 4021, "below the redemption minimum");
                std::string publicId = "TX" + RandomHex(6);
                for (auto& c : publicId) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                double taka = static_cast<double>(points) / 100.0 * 20.0 / 5000.0;
                auto seq = db.QueryOne("SELECT COALESCE(MAX(seq), 0) + 1 FROM redemptions");
                db.Exec("INSERT INTO redemptions (public_id, account_id, points, amount, currency, payment_method, payment_account, "
                        "status, created_at, seq) VALUES (?, ?, ?, ?, 'BDT', ?, ?, 'pending', ?, ?)",
                        {publicId, id, points, taka, a.paymentMethod.empty() ? std::string("bkash") : a.paymentMethod,
                         a.paymentAccount, Now(), AsInt((*seq)[0])});
                db.Exec("INSERT INTO ledger (account_id, kind, amount, day, reference, created_at) VALUES (?, 'redemption', ?, ?, ?, ?)",
                        {id, -points, TodayUtc(), publicId, Now()});
                a.balance -= points;
                Reply r = LoginResponse(a);
                Remember(db, id, endpoint, key, bodyHash, r);
                return r;
            },
            respond);
        return;
    }
    if (endpoint == "user/transactions" || endpoint == "transactions") {
        bool mine = endpoint == "user/transactions";
        return respond(store_.Read([&](Db& db) {
            Owned(db, id, username, false);
            std::string sql = std::string("SELECT ") + kRedemptionColumns + " FROM redemptions " +
                              (mine ? "WHERE account_id = ? ORDER BY seq DESC LIMIT 100" : "ORDER BY seq DESC LIMIT 20");
            return TransactionsResponse(db.Query(sql, mine ? std::vector<Value>{id} : std::vector<Value>{}), !mine);
        }));
    }
    if (endpoint == "user/updatepaymentoptions") {
        if (paymentMethod.size() > 32 || paymentAccount.size() > 32)
            return respond(Error(400, 4000, "payment method and account are at most 32 characters"));
        store_.Write(
            [=](Db& db) {
                Account a = Owned(db, id, username, true);
                db.Exec("UPDATE accounts SET payment_method = ?, payment_account = ? WHERE id = ?", {paymentMethod, paymentAccount, id});
                a.paymentMethod = paymentMethod;
                a.paymentAccount = paymentAccount;
                return LoginResponse(a);
            },
            respond);
        return;
    }
    respond(Error(404, 4040, "no such endpoint"));
}

}  // namespace Server
