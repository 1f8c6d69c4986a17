#pragma once
// HTTP/1.1 with keep-alive on Boost.Beast: POST only, bodies up to 4 KiB (413 beyond), every
// request handed to the Api. GET or POST "/healthz" answers "ok" without touching the store.
#include <boost/asio/io_context.hpp>
#include <string>

#include "server/api.hpp"

namespace Server {

class HttpServer {
public:
    HttpServer(boost::asio::io_context& io, Api& api, const std::string& host, unsigned short port);
    unsigned short port() const { return port_; }

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
    unsigned short port_ = 0;
};

}  // namespace Server
