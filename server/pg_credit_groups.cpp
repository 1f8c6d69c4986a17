#include "server/pg_credit_groups.hpp"

#include <pthread.h>

#include <algorithm>
#include <numeric>
#include <optional>

#include "server/clock.hpp"
#include "server/ledger_rows.hpp"
#include "server/pg_db.hpp"

namespace Server {

namespace {
// Credits in one transaction at most: enough to spread a commit's flush over many, few enough
// that the last of them does not wait long for the first.
constexpr std::size_t kMaxGroup = 64;

const char* const kCredits =
    "SELECT * FROM m3_credits(?::text[], ?::text[], ?::bigint[], ?::text, ?::bigint[], ?::bigint, ?::text[], ?::text[], "
    "?::bigint, ?::text[], ?::bigint[])";

// Text PostgreSQL takes as it is: valid UTF-8 without a NUL. Anything else fails the statement
// before it runs, so such a credit goes in a group of its own and fails alone.
bool PlainUtf8(const std::string& s) {
    std::size_t i = 0, n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

bool Plain(const CreditRequest& c) {
    return PlainUtf8(c.account.id) && PlainUtf8(c.account.username) && PlainUtf8(c.idemKey) && PlainUtf8(c.bodyHash) &&
           PlainUtf8(c.stream);
}

std::string NumberArray(const std::vector<long long>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + std::to_string(items[i]);
    return out + "}";
}

// What a credit's SQLSTATE in the group's answer means. A credit that failed in another way was
// rolled back alone, but is answered as a failed write: only a retry with its key is safe.
Result<Account> Refused(const std::string& state) {
    if (state == "M3006") return Refuse(401, 4006, "unknown account").reply;
    if (state == "M3052") return Refuse(422, 4052, "daily credit limit reached").reply;
    if (state == "M3090") return Refuse(422, 4090, "this Idempotency-Key was used for another request").reply;
    return OutcomeUnknown();
}

void Answer(PgCreditJob& job, Result<Account> r) noexcept {
    try {
        job.done(std::move(r));
    } catch (...) {
    }
}

// The credit statement failed before its commit: the group's transaction was rolled back, and
// nothing of it was kept.
struct GroupRolledBack {};

// Runs the credits `order` names in one transaction of one statement, up to its COMMIT (sent,
// and finished by the caller with FinishCommitted); their answers, by index into `jobs`, good
// only once that commit succeeded. Throws GroupRolledBack when the statement failed on a
// connection still up (its credits are then run one by one), DbError when the connection failed.
void StartGroup(PgDb& db, std::vector<PgCreditJob>& jobs, const std::vector<std::size_t>& order,
              std::vector<std::optional<Result<Account>>>& answers) {
    std::vector<std::string> ids, names, keys, hashes, streams;
    std::vector<long long> amounts, caps, sequences;
    long long retention = 0;
    for (std::size_t k : order) {
        const CreditRequest& c = jobs[k].credit;
        ids.push_back(c.account.id);
        names.push_back(c.account.username);
        keys.push_back(c.idemKey);
        hashes.push_back(c.bodyHash);
        streams.push_back(c.stream);
        amounts.push_back(c.amount);
        caps.push_back(c.dayCap);
        sequences.push_back(c.sequence);
        retention = jobs[k].retentionSeconds;
    }
    long long now = NowSeconds();
    // BEGIN, the statement and COMMIT go in one round trip.
    std::vector<Row> rows;
    bool ran = false;
    try {
        rows = db.StartCommitted(kCredits,
                                 {TextArray(ids), TextArray(names), NumberArray(amounts), UtcDate(now), NumberArray(caps), now,
                                  TextArray(keys), TextArray(hashes), now - retention, TextArray(streams), NumberArray(sequences)},
                                 ran);
    } catch (const DbError&) {
        if (ran || !db.Usable()) throw;
        throw GroupRolledBack{};
    }
    for (Row& row : rows) {
        long long i = AsInt(row[0]) - 1;
        if (i < 0 || static_cast<std::size_t>(i) >= order.size()) continue;
        std::size_t k = order[static_cast<std::size_t>(i)];
        std::string state = AsText(row[1]);
        if (!state.empty()) {
            answers[k] = Refused(state);
            continue;
        }
        Row columns(std::make_move_iterator(row.begin() + 2), std::make_move_iterator(row.end()));
        Account a = ToAccount(columns);
        a.creditSequence = AsInt(columns[9]);
        answers[k] = std::move(a);
    }
}
}  // namespace

std::string TextArray(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

std::vector<std::size_t> GroupOrder(const std::vector<PgCreditJob>& jobs) {
    std::vector<std::size_t> order(jobs.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&jobs](std::size_t a, std::size_t b) {
                         const AccountRef &x = jobs[a].credit.account, &y = jobs[b].credit.account;
                         return x.id != y.id ? x.id < y.id : x.username < y.username;
                     });
    return order;
}

PgCreditGroups::PgCreditGroups(std::string url, const StoreOptions& options, int lanes) : url_(std::move(url)), options_(options) {
    for (int i = 0; i < std::max(1, lanes); ++i)
        lanes_.push_back(std::make_unique<Lane>(static_cast<std::size_t>(options_.queueLimit)));
    for (auto& l : lanes_)
        for (int side = 0; side < 2; ++side)
            threads_.emplace_back([this, lane = l.get(), side] {
                pthread_setname_np(pthread_self(), "m3-pg-credits");
                RunSide(*lane, side);
            });
}

PgCreditGroups::~PgCreditGroups() {
    for (auto& l : lanes_) l->queue.Stop();
    for (auto& t : threads_) t.join();
}

void PgCreditGroups::Submit(PgCreditJob job) {
    std::size_t lane = std::hash<std::string>{}(job.credit.account.id) % lanes_.size();
    if (!lanes_[lane]->queue.Push(job)) Answer(job, StorageBusy());
}

std::size_t PgCreditGroups::QueueDepth() {
    std::size_t n = 0;
    for (auto& l : lanes_) {
        n += l->queue.size();
        std::lock_guard<std::mutex> lock(l->mutex);
        n += l->held.size();
    }
    return n;
}

std::vector<PgCreditJob> PgCreditGroups::TakeGroup(Lane& lane, int side) {
    std::unique_lock<std::mutex> lock(lane.mutex);
    lane.changed.wait(lock, [&lane] { return !lane.taking; });
    lane.taking = true;
    const std::set<std::string>& other = lane.committing[1 - side];
    for (;;) {
        // The credits held back come first, then what waits in the queue (the held ones at most
        // a group's worth: each is taken by the next group after the commit it waited for).
        std::vector<PgCreditJob> candidates(std::make_move_iterator(lane.held.begin()), std::make_move_iterator(lane.held.end()));
        lane.held.clear();
        lock.unlock();
        std::vector<PgCreditJob> fresh =
            candidates.empty() ? lane.queue.Take(kMaxGroup) : lane.queue.TryTake(kMaxGroup - std::min(kMaxGroup, candidates.size()));
        lock.lock();
        for (auto& j : fresh) candidates.push_back(std::move(j));
        if (candidates.empty()) return {};  // stopped
        std::vector<PgCreditJob> group;
        for (auto& j : candidates) {
            if (other.count(j.credit.account.id))
                lane.held.push_back(std::move(j));
            else
                group.push_back(std::move(j));
        }
        if (!group.empty()) {
            for (auto& j : group) lane.committing[side].insert(j.credit.account.id);
            return group;
        }
        // Every credit waiting belongs to the group committing on the other side.
        lane.changed.wait(lock, [&] { return other.empty(); });
    }
}

void PgCreditGroups::RunSide(Lane& lane, int side) {
    std::unique_ptr<PgDb> db;
    auto letOthersTake = [&lane] {
        {
            std::lock_guard<std::mutex> lock(lane.mutex);
            lane.taking = false;
        }
        lane.changed.notify_all();
    };
    for (;;) {
        std::vector<PgCreditJob> jobs = TakeGroup(lane, side);
        if (jobs.empty()) {
            letOthersTake();
            return;
        }
        bool taking = true;
        std::vector<std::optional<Result<Account>>> answers(jobs.size());
        std::vector<std::size_t> order = GroupOrder(jobs), plain;
        std::vector<std::vector<std::size_t>> groups;
        for (std::size_t k : order) {
            if (Plain(jobs[k].credit))
                plain.push_back(k);
            else
                groups.push_back({k});
        }
        if (!plain.empty()) groups.insert(groups.begin(), std::move(plain));
        for (std::size_t g = 0; g < groups.size(); ++g) {
            std::vector<std::size_t> group = groups[g];
            try {
                // A connection found closed before anything was sent (the database restarted) is
                // opened again; one lost while the group ran leaves its outcome unknown, as does a
                // commit that failed.
                if (!db || !db->StillUp())
                    db = std::make_unique<PgDb>(url_, options_.postgresLockTimeoutMs, options_.postgresStatementTimeoutMs);
                StartGroup(*db, jobs, group, answers);
                // The last statement of the lot has run and holds its accounts' rows: the other
                // side may take the next credits while this COMMIT is flushed.
                if (taking && g + 1 == groups.size()) {
                    letOthersTake();
                    taking = false;
                }
                db->FinishCommitted();
            } catch (const GroupRolledBack&) {
                // One credit failed in a way the statement does not answer for itself (a lock
                // waited too long, a broken row): nothing was kept, and each credit runs alone,
                // so that only that one fails.
                if (group.size() > 1)
                    for (std::size_t k : group) groups.push_back({k});
                else
                    answers[group.front()] = OutcomeUnknown();
            } catch (...) {
                db.reset();  // whatever state the session was left in, the next group starts afresh
                for (std::size_t k : group) answers[k] = OutcomeUnknown();
            }
        }
        if (taking) letOthersTake();
        // The outcome is known (or known to be unknown): the accounts' next credits may run.
        {
            std::lock_guard<std::mutex> lock(lane.mutex);
            lane.committing[side].clear();
        }
        lane.changed.notify_all();
        for (std::size_t k = 0; k < jobs.size(); ++k) Answer(jobs[k], answers[k] ? std::move(*answers[k]) : OutcomeUnknown());
    }
}

}  // namespace Server
