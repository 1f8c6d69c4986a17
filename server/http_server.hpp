#pragma once
// HTTP/1.1 with keep-alive on Boost.Beast: POST only (and GET or HEAD of the web game's files when
// they are served), headers and trailers up to 8 KiB (431
// beyond), bodies up to 4 KiB (413 beyond), every request handed to the Api. GET or POST
// "/healthz" answers "ok" without touching the store. Connections are capped: past the cap the
// longest-idle one is closed, and idle ones time out sooner once three quarters are in use. No
// error of one connection ends the others. Runs on the threads that run the io_context.
#include <boost/asio/io_context.hpp>
#include <memory>
#include <string>

#include "server/access_log.hpp"
#include "server/api.hpp"
#include "server/static_files.hpp"

namespace Server {

struct HttpOptions {
    int maxConnections = 10000;
    int idleSeconds = 60;
    std::string trustedProxyHeader;  // lower-case; its last address is the client's
    const StaticFiles* web = nullptr;  // not owned: GET and HEAD outside the API get its files
    std::string apiPath = "/api/";     // the API's prefix, never answered from the files
};

class HttpServer {
public:
    /// Listens at once; throws boost::system::system_error when the address cannot be bound.
    HttpServer(boost::asio::io_context& io, Api& api, AccessLog& log, const std::string& host, unsigned short port,
               HttpOptions options);
    unsigned short port() const { return port_; }
    /// Open client connections now.
    int connections() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    unsigned short port_ = 0;
};

}  // namespace Server
