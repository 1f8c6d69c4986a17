#pragma once
// Where accounts live. Writes run as units of work inside a transaction and are answered only
// after their commit is durable; reads run on the calling thread. Implementations: SQLite (one
// writer thread that commits waiting units together) and PostgreSQL (a transaction per unit).
#include <functional>
#include <memory>
#include <string>

#include "server/db.hpp"

namespace Server {

/// What a unit of work answers: the HTTP status and the JSON body.
struct Reply {
    int http = 200;
    std::string body;
};

/// Thrown by a unit of work to roll back its changes and answer `reply` instead.
struct Refusal {
    Reply reply;
};

class Store {
public:
    using Work = std::function<Reply(Db&)>;
    using Done = std::function<void(Reply)>;
    virtual ~Store() = default;
    /// Runs `work` in a transaction; `done` gets its reply after the commit (from a store thread).
    virtual void Write(Work work, Done done) = 0;
    /// Runs `work` on this thread with a connection of this thread.
    virtual Reply Read(const Work& work) = 0;
    /// Runs `work` in a transaction on this thread and waits for the commit (tools, admin).
    Reply WriteAndWait(Work work);
};

/// Opens "sqlite:PATH" or "postgresql://..." (creating the tables); throws DbError.
std::unique_ptr<Store> OpenStore(const std::string& url);

/// The tables, as portable SQL.
extern const char* const kSchema;

}  // namespace Server
