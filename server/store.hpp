#pragma once
// Where accounts live. Units of work run on the store's own threads, never on the caller's:
// writes inside a transaction, answered only once their commit is durable; reads outside one.
// Implementations: SQLite (one writer thread that commits waiting units together, a few reader
// threads) and PostgreSQL (a bounded pool of connections, each with its thread).
#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "server/db.hpp"

namespace Server {

class ReplayKeys;

/// The content type of the service's JSON answers.
inline constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";

/// An answer: the HTTP status, the envelope's errorCode (0 on success), the body, when above 0
/// the seconds of its Retry-After header, and the body's content type (a view: its text outlives
/// the answer's writing; the service's own are constants).
struct Reply {
    int http = 200;
    int code = 0;
    std::string body;
    long long retryAfter = 0;
    std::string_view contentType = kJsonContentType;
};

/// Thrown by a unit of work to roll back its changes and answer `reply` instead.
struct Refusal {
    Reply reply;
};

/// A unit's value, or the reply that answers in its place (a refusal or a storage failure).
template <class T>
using Result = std::variant<T, Reply>;

/// The answer to a read whose storage failed (500, code 5000: nothing was changed), to a write
/// whose storage failed (503, code 5001, Retry-After 1: it may or may not have been committed,
/// and only a retry with the same key is safe) and to a full queue (503, code 5030: nothing was
/// started).
Reply StorageFailure();
Reply OutcomeUnknown();
Reply StorageBusy();

class Store {
public:
    using Unit = std::function<void(Db&)>;
    /// Read: outside a transaction. Write: in a transaction. Statement: a write of exactly one
    /// SQL statement on PostgreSQL, atomic by itself (run without BEGIN and COMMIT); on SQLite
    /// it may take several, but a refusal leaves nothing changed (it runs without a savepoint).
    enum class Mode { Read, Write, Statement };
    /// The answer to a unit of `mode` whose storage failed: StorageFailure for a read,
    /// OutcomeUnknown for a write.
    static Reply FailureOf(Mode mode) { return mode == Mode::Read ? StorageFailure() : OutcomeUnknown(); }
    /// Called once per unit from a store thread: nullptr when it succeeded (and, for a write, is
    /// committed), else the reply that answers instead.
    using Finish = std::function<void(const Reply* failure)>;
    virtual ~Store() = default;
    /// Queues `unit`; `finish` runs on a store thread once it is done (after the commit for writes).
    virtual void Submit(Mode mode, Unit unit, Finish finish) = 0;
    /// A short name for logs: "sqlite:PATH" or "postgresql://HOST:PORT/DB" without credentials.
    virtual std::string Describe() const = 0;
    /// The index of the replay keys in memory, where the store keeps one (SQLite); else null, and
    /// the database finds a key by itself.
    virtual ReplayKeys* replayKeys() { return nullptr; }
    /// Write units waiting for the writer (SQLite) or for a connection (PostgreSQL), for the metrics.
    virtual std::size_t QueueDepth() { return 0; }

    /// Runs `work(Db&) -> T` in a transaction; `done(Result<T>)` gets its value after the commit.
    template <class F, class D>
    void Write(F work, D done) { Run(Mode::Write, std::move(work), std::move(done)); }
    /// As Write, for a `work` that runs exactly one statement on PostgreSQL and, on SQLite,
    /// throws a Refusal only when it leaves nothing changed.
    template <class F, class D>
    void WriteStatement(F work, D done) { Run(Mode::Statement, std::move(work), std::move(done)); }
    /// Runs `work(Db&) -> T` outside a transaction; `done(Result<T>)` gets its value.
    template <class F, class D>
    void Read(F work, D done) { Run(Mode::Read, std::move(work), std::move(done)); }
    /// Blocking forms, for tools and tests (never on a network thread).
    template <class F>
    auto WriteAndWait(F work) { return Wait(Mode::Write, std::move(work)); }
    template <class F>
    auto ReadAndWait(F work) { return Wait(Mode::Read, std::move(work)); }

private:
    template <class F, class D>
    void Run(Mode mode, F work, D done) {
        using T = std::invoke_result_t<F&, Db&>;
        // The work, its value and `done` in one allocation; the unit and its finish each hold
        // only a pointer to it, small enough for std::function to keep without one of its own.
        struct State {
            F work;
            D done;
            std::optional<T> value;
        };
        auto state = std::make_shared<State>(State{std::move(work), std::move(done), std::nullopt});
        Submit(mode, [state](Db& db) { state->value.emplace(state->work(db)); },
               [mode, state](const Reply* failure) {
                   if (failure || !state->value.has_value())
                       state->done(Result<T>(failure ? *failure : FailureOf(mode)));
                   else
                       state->done(Result<T>(std::move(*state->value)));
               });
    }
    template <class F>
    auto Wait(Mode mode, F work) {
        using T = std::invoke_result_t<F&, Db&>;
        std::promise<Result<T>> p;
        auto f = p.get_future();
        Run(mode, std::move(work), [&p](Result<T> r) { p.set_value(std::move(r)); });
        return f.get();
    }
};

struct StoreOptions {
    int postgresPoolSize = 8;              // connections (and threads) per process
    int postgresCreditLanes = 0;           // credit lanes, each two connections and threads; 0: a quarter of the pool
    /// The PostgreSQL credit lanes of a process: `postgresCreditLanes`, or a quarter of the pool (at
    /// least one), so that their connections (two a lane) are half as many as the pool's.
    int creditLanes() const { return postgresCreditLanes > 0 ? postgresCreditLanes : std::max(1, postgresPoolSize / 4); }
    int postgresLockTimeoutMs = 2000;      // a unit waiting this long for a row lock fails
    int postgresStatementTimeoutMs = 5000; // a statement running this long fails
    int sqliteBusyTimeoutMs = 5000;        // waiting for another process's write lock
    int queueLimit = 10000;                // units waiting beyond this are answered 503
    /// Where the SQLite writer hands the answers of a committed batch, in a few parts: each part
    /// runs every `finish` of its units. Empty: the writer runs them itself. The service gives
    /// them to its network threads, so that the thread that synced goes on with the next sync at
    /// once. `handOut(home, part)`: the units of a part with a home of 0 or more were all submitted
    /// on the thread whose `handOutHome()` that was (the network thread of their connections);
    /// the rest (home -1) are cut into `handOutParts` parts.
    std::function<void(int home, std::function<void()>)> handOut;
    std::function<int()> handOutHome;      // the submitting thread's home, 0 to handOutParts - 1, or -1
    int handOutParts = 1;                  // into how many parts a batch is cut (one per network thread)
    /// SQLite: stands in for the fdatasync of the write-ahead log before a batch is answered
    /// (tests make it fail); returns 0 when the log is on disk. Empty: fdatasync itself.
    std::function<int(int fd)> syncLog;
};

}  // namespace Server
