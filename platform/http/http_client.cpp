#include "platform/http/http_client.hpp"

// HTTP/1.1 on Boost.Beast over Asio, TLS through OpenSSL: a client that loads no library beyond
// libssl and libcrypto (libcurl brought some two dozen, for protocols the game never speaks).
// One io_context on the main thread; Poll() runs what is ready without blocking.
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <map>
#include <optional>
#include <regex>

#include "platform/engine/log.hpp"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

struct Url {
    bool tls = false;
    std::string host, port, target;
};

// http://host[:port]/path or https://...; an IPv6 host in brackets. Anything else: nullopt.
std::optional<Url> ParseUrl(const std::string& url) {
    static const std::regex form(R"(^(https?)://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.\-]+)(?::([0-9]{1,5}))?(/[^\s#]*)?$)",
                                 std::regex::icase);
    std::smatch m;
    if (!std::regex_match(url, m, form)) return std::nullopt;
    Url u;
    std::string scheme = m[1].str();
    u.tls = scheme.size() == 5;
    u.host = m[2].str();
    if (u.host.front() == '[') u.host = u.host.substr(1, u.host.size() - 2);
    u.port = m[3].matched ? m[3].str() : (u.tls ? "443" : "80");
    u.target = m[4].matched ? m[4].str() : "/";
    return u;
}

}  // namespace

struct HttpClient::Impl {
    struct Transfer : std::enable_shared_from_this<Transfer> {
        Transfer(Impl& impl, Url u) : owner(impl), url(std::move(u)), resolver(impl.io), deadline(impl.io) {}
        Impl& owner;
        Url url;
        tcp::resolver resolver;
        net::steady_timer deadline;
        std::optional<beast::tcp_stream> plain;
        std::optional<beast::ssl_stream<beast::tcp_stream>> secure;
        http::request<http::string_body> request;
        beast::flat_buffer buffer;
        std::optional<http::response_parser<http::string_body>> parser;
        Promise<HttpAnswer> promise;
        bool done = false;

        // Reads the answer piece by piece; the size is checked after every piece (the parser's
        // own body limit is not applied by this Beast's async_read), so an answer past the limit
        // ends the transfer before it can fill the memory.
        void ReadSome() {
            auto self = shared_from_this();
            auto onRead = [self](beast::error_code ec, std::size_t) {
                if (self->done) return;
                // A cut-off, over-long or broken answer answers nothing.
                if (ec) return self->Finish({}, "no complete answer", ec);
                auto& p = *self->parser;
                bool over = p.get().body().size() > HttpClient::kMaxAnswerBytes ||
                            (p.is_header_done() && p.content_length() && *p.content_length() > HttpClient::kMaxAnswerBytes);
                if (over) return self->Finish({}, "the answer is too long");
                if (!p.is_done()) return self->ReadSome();
                auto& res = p.get();
                self->Finish({static_cast<int>(res.result_int()), std::move(res.body())});
            };
            if (secure) http::async_read_some(*secure, buffer, *parser, onRead);
            else http::async_read_some(*plain, buffer, *parser, onRead);
        }
        beast::tcp_stream& lowest() { return secure ? beast::get_lowest_layer(*secure) : *plain; }
        void Start(double timeoutSeconds);
        void Finish(HttpAnswer answer, const char* failure = nullptr, const beast::error_code& ec = {});
    };

    net::io_context io{1};
    // Made at the first https request: OpenSSL's set-up (its providers, the certificate paths)
    // costs some 3 MiB, which a run that asks no https host (signed out, or a service on the
    // local network) never needs.
    std::optional<ssl::context> tls;
    std::map<Transfer*, std::shared_ptr<Transfer>> transfers;
    int* running = nullptr;

    ssl::context& Tls() {
        if (!tls) {
            tls.emplace(ssl::context::tls_client);
            tls->set_default_verify_paths();
            tls->set_verify_mode(ssl::verify_peer);
            tls->set_options(ssl::context::no_sslv2 | ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        }
        return *tls;
    }
};

void HttpClient::Impl::Transfer::Finish(HttpAnswer answer, const char* failure, const beast::error_code& ec) {
    if (done) return;
    done = true;
    if (failure) Log::Info(std::string("HTTP request failed: ") + failure + (ec ? " (" + ec.message() + ")" : std::string()));
    deadline.cancel();
    resolver.cancel();
    beast::error_code ignored;
    if (plain || secure) lowest().socket().close(ignored);
    auto self = shared_from_this();  // the map's reference goes below
    owner.transfers.erase(this);
    *owner.running = static_cast<int>(owner.transfers.size());
    Promise<HttpAnswer> p = promise;
    p.Set(std::move(answer));
}

void HttpClient::Impl::Transfer::Start(double timeoutSeconds) {
    auto self = shared_from_this();
    // The whole request, connection to the last byte, has one deadline.
    deadline.expires_after(std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000)));
    deadline.async_wait([self](beast::error_code ec) {
        if (!ec) self->Finish({}, "timed out");
    });
    if (url.tls) {
        secure.emplace(owner.io, owner.Tls());
        // The name for SNI, and the one the certificate must carry.
        if (!SSL_set_tlsext_host_name(secure->native_handle(), url.host.c_str()))
            return net::post(owner.io, [self] { self->Finish({}, "the host name cannot be sent"); });
        secure->set_verify_callback(ssl::host_name_verification(url.host));
    } else {
        plain.emplace(owner.io);
    }
    resolver.async_resolve(url.host, url.port, [self](beast::error_code ec, tcp::resolver::results_type results) {
        if (self->done) return;
        if (ec) return self->Finish({}, "the host was not found", ec);
        self->lowest().async_connect(results, [self](beast::error_code ec, const tcp::endpoint&) {
            if (self->done) return;
            if (ec) return self->Finish({}, "no connection", ec);
            beast::error_code ignored;
            self->lowest().socket().set_option(tcp::no_delay(true), ignored);
            auto send = [self] {
                auto onWritten = [self](beast::error_code ec, std::size_t) {
                    if (self->done) return;
                    if (ec) return self->Finish({}, "the request could not be sent", ec);
                    self->parser.emplace();
                    self->parser->body_limit(HttpClient::kMaxAnswerBytes);
                    self->parser->header_limit(64 * 1024);
                    self->ReadSome();
                };
                if (self->secure) http::async_write(*self->secure, self->request, onWritten);
                else http::async_write(*self->plain, self->request, onWritten);
            };
            if (!self->secure) return send();
            self->secure->async_handshake(ssl::stream_base::client, [self, send](beast::error_code ec) {
                if (self->done) return;
                if (ec) return self->Finish({}, "the TLS handshake failed", ec);
                send();
            });
        });
    });
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) { impl_->running = &running_; }

void HttpClient::WaitForActivity(int maxMilliseconds) {
    if (impl_->transfers.empty() || maxMilliseconds <= 0) return;
    // Runs the handlers that become ready in that time (the first completion ends the wait).
    impl_->io.restart();
    impl_->io.run_one_for(std::chrono::milliseconds(maxMilliseconds));
}

HttpClient::~HttpClient() {
    // Every request still running answers nothing.
    while (!impl_->transfers.empty()) impl_->transfers.begin()->second->Finish({});
    impl_->io.restart();
    impl_->io.poll();
}

Future<HttpAnswer> HttpClient::Post(const std::string& url, const std::string& body, const Headers& headers,
                                     double timeoutSeconds) {
    // No answer ever comes inside Post: even a failure at once arrives at a later Poll, as any
    // other answer does (a caller shows that a request is under way in between).
    std::optional<Url> parsed = ParseUrl(url);
    if (!parsed) {
        Log::Info("HTTP request failed: not an http or https address");
        Promise<HttpAnswer> p;
        Future<HttpAnswer> f = p.GetFuture();
        net::post(impl_->io, [p] { p.Set(HttpAnswer{}); });
        return f;
    }
    auto t = std::make_shared<Impl::Transfer>(*impl_, *parsed);
    Future<HttpAnswer> future = t->promise.GetFuture();
    auto& req = t->request;
    req.method(http::verb::post);
    req.target(parsed->target);
    req.version(11);
    bool defaultPort = parsed->port == (parsed->tls ? "443" : "80");
    std::string host = parsed->host.find(':') != std::string::npos ? "[" + parsed->host + "]" : parsed->host;
    req.set(http::field::host, defaultPort ? host : host + ":" + parsed->port);
    // In the given order, after Host; Content-Length comes last. Nothing else is added.
    for (const auto& [name, value] : headers) req.insert(name, value);
    req.body() = body;
    req.prepare_payload();
    req.keep_alive(true);
    // A request always ends: a time-out that is not a sensible number falls back to the default.
    if (!(timeoutSeconds > 0 && timeoutSeconds <= kMaxTimeoutSeconds)) timeoutSeconds = kDefaultTimeoutSeconds;
    impl_->transfers[t.get()] = t;
    running_ = static_cast<int>(impl_->transfers.size());
    t->Start(timeoutSeconds);
    return future;
}

void HttpClient::Advance() {
    impl_->io.restart();
    impl_->io.poll();
}
