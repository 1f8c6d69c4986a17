#pragma once
// The operator's endpoints: GET /readyz answers 200 "ready" once the store has answered a read
// (503 when it fails or takes longer than two seconds), and GET /metrics the process's metrics
// with the gauges read now (redemptions by state from the store). Thread-safe; the answers come
// from a store thread or the io_context's timer.
#include <boost/asio/io_context.hpp>
#include <functional>
#include <string_view>

#include "server/http_server.hpp"
#include "server/store.hpp"

namespace Server {

class OpsEndpoints {
public:
    /// `io`, `store` and `connections` outlive every request handed to Handle.
    OpsEndpoints(boost::asio::io_context& io, Store& store, std::function<int()> connections);
    void Handle(std::string_view target, HttpOptions::OpsReply reply);

private:
    void Ready(HttpOptions::OpsReply reply);
    void Metrics(HttpOptions::OpsReply reply);
    boost::asio::io_context& io_;
    Store& store_;
    std::function<int()> connections_;
};

}  // namespace Server
