#include "server/http_server.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>

namespace Server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr std::size_t kBodyLimit = 4096;

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Api& api) : stream_(std::move(socket)), api_(api) {}
    void Start() { net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); }); }

private:
    void Read() {
        parser_.emplace();
        parser_->body_limit(kBodyLimit);
        stream_.expires_after(std::chrono::seconds(60));  // idle keep-alive connections are closed
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec == http::error::body_limit) return Send(413, R"({"status":"error","errorCode":4130,"message":"the body is over 4 KiB"})", false);
        if (ec) return Close();
        auto& req = parser_->get();
        keepAlive_ = req.keep_alive();
        std::string target(req.target());
        if (target == "/healthz") return Send(200, "ok", keepAlive_);
        if (req.method() != http::verb::post)
            return Send(405, R"({"status":"error","errorCode":4050,"message":"use POST"})", keepAlive_);
        Request r;
        r.path = std::move(target);
        for (const auto& field : req) {
            std::string name(field.name_string());
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            r.headers[name] = std::string(field.value());
        }
        r.body = std::move(req.body());
        api_.Handle(std::move(r), [self = shared_from_this()](Reply reply) {
            net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
                self->Send(reply.http, std::move(reply.body), self->keepAlive_);
            });
        });
    }

    void Send(int status, std::string body, bool keepAlive) {
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
        res->set(http::field::content_type, status == 200 && body == "ok" ? "text/plain" : "application/json; charset=utf-8");
        res->keep_alive(keepAlive);
        res->body() = std::move(body);
        res->prepare_payload();
        http::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive](beast::error_code ec, std::size_t) {
            if (ec || !keepAlive) return self->Close();
            self->Read();
        });
    }

    void Close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Api& api_;
    bool keepAlive_ = true;
};
}  // namespace

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    Impl(net::io_context& io, Api& a) : acceptor(net::make_strand(io)), api(a), ioc(io) {}
    void Accept() {
        acceptor.async_accept(net::make_strand(ioc), [self = shared_from_this()](beast::error_code ec, tcp::socket s) {
            if (!ec) {
                s.set_option(tcp::no_delay(true));
                std::make_shared<Session>(std::move(s), self->api)->Start();
            }
            if (self->acceptor.is_open()) self->Accept();
        });
    }
    tcp::acceptor acceptor;
    Api& api;
    net::io_context& ioc;
};

HttpServer::HttpServer(net::io_context& io, Api& api, const std::string& host, unsigned short port)
    : impl_(std::make_shared<Impl>(io, api)) {
    tcp::endpoint ep(net::ip::make_address(host), port);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.set_option(net::socket_base::reuse_address(true));
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen(1024);  // room for many phones connecting at once
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->Accept();
}

}  // namespace Server
