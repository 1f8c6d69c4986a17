#pragma once
// Credits on PostgreSQL, many to a transaction: a few lanes take every credit waiting and run them
// in one statement (m3_credits), committed together, so that one WAL flush answers a whole group.
// A refused credit changes nothing and the others stand; a credit that fails otherwise fails the
// statement, which rolls the group back, and its credits then run one to a transaction, so that
// only that one fails.
// A lane has two connections, each with its thread: while one group's COMMIT is flushed, the
// next group runs its statement on the other. Only one of the two takes credits and runs a
// statement at a time, and it leaves out the accounts of the group still committing on the other
// (they wait, in the order they came, for that commit's outcome): an account's credits are
// never in two open transactions of a lane, and each runs after the one before it was
// committed or rolled back. An account's credits always take the same lane, so that two lanes of
// one process never wait for each other's row locks; a group locks its accounts in the order of
// their ids, so that lanes of two processes sharing the database never wait for each other in a
// circle. Answers go out only once the group's commit has succeeded; a group whose commit fails
// or whose connection is lost answers every credit 503, 5001 (it may or may not have been
// committed).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/ledger.hpp"
#include "server/store.hpp"
#include "server/work_queue.hpp"

namespace Server {

class PgDb;

struct PgCreditJob {
    CreditRequest credit;
    long long retentionSeconds = 0;  // a key replays for this long
    Ledger::Done<Account> done;
};

class PgCreditGroups {
public:
    /// Starts `lanes` lanes of two threads; each connects on its first group.
    PgCreditGroups(std::string url, const StoreOptions& options, int lanes);
    /// Answers what is queued, then stops the lanes.
    ~PgCreditGroups();
    PgCreditGroups(const PgCreditGroups&) = delete;
    PgCreditGroups& operator=(const PgCreditGroups&) = delete;
    /// Queues a credit on its account's lane; a full lane answers 503, 5030 at once.
    void Submit(PgCreditJob job);
    /// Credits waiting, for the metrics.
    std::size_t QueueDepth();

private:
    struct Lane {
        explicit Lane(std::size_t limit) : queue(limit) {}
        BoundedQueue<PgCreditJob> queue;
        std::mutex mutex;  // guards what follows
        std::condition_variable changed;
        bool taking = false;  // one of the two takes credits and runs its statement
        std::deque<PgCreditJob> held;  // credits of accounts whose group is committing, in the order they came
        std::set<std::string> committing[2];  // the account ids of each side's open group
    };
    void RunSide(Lane& lane, int side);
    /// Waits for the lane's turn to take, then for credits; the next group of `side` (its
    /// accounts then marked as committing), empty once the lane stopped with nothing left.
    std::vector<PgCreditJob> TakeGroup(Lane& lane, int side);
    std::string url_;
    StoreOptions options_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::vector<std::thread> threads_;
};

/// The credits of a group, with `ordered[k]` the index in `jobs` of the k-th to run: in the
/// order of their account ids (and user names), an account's own in the order they came.
std::vector<std::size_t> GroupOrder(const std::vector<PgCreditJob>& jobs);

/// `items` as the text of a PostgreSQL array of text, every element quoted.
std::string TextArray(const std::vector<std::string>& items);

}  // namespace Server
