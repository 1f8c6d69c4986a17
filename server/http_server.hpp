#pragma once
// HTTP/1.1 with keep-alive on Boost.Beast: POST only (and GET or HEAD of the web game's files when
// they are served), headers and trailers up to 8 KiB (431
// beyond), bodies up to 4 KiB (413 beyond), every request handed to the Api. GET or POST
// "/healthz" answers "ok" without touching the store; GET "/readyz" and "/metrics" go to the
// `ops` handler. Every answer carries an X-Request-Id (the client's, when it sent a plain one). Connections are capped: past the cap the
// longest-idle one is closed, and idle ones time out sooner once three quarters are in use. No
// error of one connection ends the others.
//
// Threads: each io_context given is run by exactly one thread. The acceptor lives on the first
// and hands accepted sockets round-robin to all of them; a connection then stays on its own
// context for its whole life, so that the request path takes no lock and touches no counter
// another network thread writes (the idle lists and request ids are per context).
#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/access_log.hpp"
#include "server/api.hpp"
#include "server/static_files.hpp"

namespace Server {

struct HttpOptions {
    int maxConnections = 10000;
    int idleSeconds = 60;
    std::string trustedProxyHeader;  // lower-case; its last address is the client's
    /// Answers GET /readyz and /metrics: calls `reply(status, contentType, body)` once, from any thread.
    using OpsReply = std::function<void(int status, std::string contentType, std::string body)>;
    std::function<void(std::string_view target, OpsReply reply)> ops;
    const StaticFiles* web = nullptr;  // not owned: GET and HEAD outside the API get its files
    std::string apiPath = "/api/";     // the API's prefix, never answered from the files
};

class HttpServer {
public:
    /// Listens at once; throws boost::system::system_error when the address cannot be bound.
    /// `contexts` is not empty; each is run by one thread of its own.
    HttpServer(const std::vector<boost::asio::io_context*>& contexts, Api& api, AccessLog& log, const std::string& host,
               unsigned short port, HttpOptions options);
    unsigned short port() const { return port_; }
    /// Open client connections now.
    int connections() const;
    /// For an orderly stop, from any thread: accepts no more connections, closes the idle ones
    /// and ends each other one after its answer. Call again to close connections that went idle since.
    void Drain();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    unsigned short port_ = 0;
};

}  // namespace Server
