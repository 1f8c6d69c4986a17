#include "server/http_server.hpp"

#include <sodium.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <atomic>
#include <cstdio>
#include <list>
#include <mutex>

#include "server/metrics.hpp"

namespace Server {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr std::size_t kBodyLimit = 4096;
constexpr std::size_t kHeaderLimit = 8192;
// Header, body and trailers of one request together; a request that does not fit is refused
// before it can grow the buffer (a chunked body's trailers have no limit of their own).
constexpr std::size_t kBufferLimit = 2 * kHeaderLimit + kBodyLimit + 1024;
constexpr int kNearCapIdleSeconds = 2;

const char* const kTooLarge = R"({"status":"error","errorCode":4130,"message":"the body is over 4 KiB"})";
const char* const kHeadersTooLarge = R"({"status":"error","errorCode":4310,"message":"the headers are over 8 KiB"})";
const char* const kNotPost = R"({"status":"error","errorCode":4050,"message":"use POST"})";
const char* const kBroken = R"({"status":"error","errorCode":5000,"message":"internal error"})";

class Session;

struct IdleEntry {
    std::weak_ptr<Session> session;
    std::chrono::steady_clock::time_point since;
};

// One network thread's share: its io_context and the connections on it. Only that thread
// touches it on the request path; the mutex is taken by another thread only to evict an idle
// connection (at the cap or at a stop), so it is never contended while requests flow.
struct alignas(64) Worker {
    Worker(net::io_context& c, unsigned i, unsigned n) : io(c), index(i), count(n) {}
    net::io_context& io;
    const unsigned index, count;
    unsigned long long nextId = 0;  // request ids made on this thread: index, index + count, ...
    std::mutex idleMutex;
    std::list<IdleEntry> idle;  // connections waiting for a request, oldest first
};
}  // namespace

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    Impl(const std::vector<net::io_context*>& contexts, Api& a, AccessLog& l, HttpOptions o)
        : acceptor(contexts.at(0)->get_executor()), retry(acceptor.get_executor()), api(a), log(l), options(std::move(o)) {
        for (std::size_t i = 0; i < contexts.size(); ++i)
            workers.push_back(std::make_unique<Worker>(*contexts[i], static_cast<unsigned>(i), static_cast<unsigned>(contexts.size())));
    }
    void Accept();
    // Closes the connection idle for longest; false if none is idle.
    bool EvictIdle();

    tcp::acceptor acceptor;  // on the first context; its handlers run on that one thread
    net::steady_timer retry;
    Api& api;
    AccessLog& log;
    HttpOptions options;
    std::vector<std::unique_ptr<Worker>> workers;
    std::size_t nextWorker = 0;  // the acceptor's own
    std::atomic<int> open{0};    // changed per connection, read per request
    std::atomic<bool> draining{false};
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, std::shared_ptr<HttpServer::Impl> server, Worker& worker)
        : stream_(std::move(socket)), buffer_(kBufferLimit), server_(std::move(server)), worker_(worker) {
        beast::error_code ec;
        auto peer = stream_.socket().remote_endpoint(ec);
        if (!ec) peer_ = peer.address().to_string();
        ++server_->open;
    }
    ~Session() {
        LeaveIdle();
        --server_->open;
    }
    // Takes the connection idle for longest out of the idle lists (nullptr if none).
    static std::shared_ptr<Session> TakeOldestIdle(HttpServer::Impl& server) {
        Worker* oldest = nullptr;
        std::chrono::steady_clock::time_point since;
        for (auto& w : server.workers) {
            std::lock_guard<std::mutex> lock(w->idleMutex);
            for (const IdleEntry& e : w->idle) {
                if (e.session.expired()) continue;
                if (!oldest || e.since < since) oldest = w.get(), since = e.since;
                break;
            }
        }
        return oldest ? TakeOldestIdle(*oldest) : nullptr;
    }
    static std::shared_ptr<Session> TakeOldestIdle(Worker& worker) {
        std::lock_guard<std::mutex> lock(worker.idleMutex);
        for (auto it = worker.idle.begin(); it != worker.idle.end(); ++it) {
            // An expired entry belongs to a connection being destroyed; its destructor removes it.
            if (auto s = it->session.lock()) {
                worker.idle.erase(it);
                s->inIdle_ = false;
                return s;
            }
        }
        return nullptr;
    }
    void Start() { net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); }); }
    // From any thread: ends the connection (its pending read completes with an error).
    void Evict() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            beast::error_code ec;
            self->stream_.socket().close(ec);
        });
    }

private:
    void Read() {
        if (server_->draining.load()) return Close();
        parser_.emplace();
        parser_->body_limit(kBodyLimit);
        parser_->header_limit(kHeaderLimit);
        int idle = server_->options.idleSeconds;
        // Near the cap, idle keep-alive connections make room sooner.
        if (server_->open.load() * 4 > server_->options.maxConnections * 3) idle = std::min(idle, kNearCapIdleSeconds);
        stream_.expires_after(std::chrono::seconds(idle));
        EnterIdle();
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void EnterIdle() {
        std::lock_guard<std::mutex> lock(worker_.idleMutex);
        if (spare_.empty()) spare_.emplace_back();
        spare_.front() = IdleEntry{weak_from_this(), std::chrono::steady_clock::now()};
        idleAt_ = spare_.begin();
        worker_.idle.splice(worker_.idle.end(), spare_, idleAt_);  // no allocation per request
        inIdle_ = true;
    }
    void LeaveIdle() {
        std::lock_guard<std::mutex> lock(worker_.idleMutex);
        if (inIdle_) {
            spare_.splice(spare_.end(), worker_.idle, idleAt_);
            spare_.front().session.reset();
        }
        inIdle_ = false;
    }

    void OnRead(beast::error_code ec) {
        LeaveIdle();
        started_ = std::chrono::steady_clock::now();
        endpoint_ = "-";
        NewRequestId();
        if (ec == http::error::body_limit) return Send(413, 4130, kTooLarge, false);
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) return Send(431, 4310, kHeadersTooLarge, false);
        if (ec) return Close();
        try {
            Dispatch();
        } catch (const std::exception&) {
            // One request's fault (out of memory, a bad header) ends that request only.
            Send(500, 5000, kBroken, false);
        }
    }

    void Dispatch() {
        auto& req = parser_->get();
        keepAlive_ = req.keep_alive();
        std::string target(req.target());
        endpoint_ = server_->api.EndpointName(target);
        if (auto it = req.find("x-request-id"); it != req.end() && PlainId(std::string_view(it->value().data(), it->value().size())))
            requestId_ = std::string(it->value());
        if (target == "/healthz") return Send({200, 0, "ok", 0, "text/plain"}, keepAlive_);
        const StaticFiles* web = server_->options.web;
        bool read = req.method() == http::verb::get || req.method() == http::verb::head;
        bool ops = target == "/readyz" || target == "/metrics";
        if (web && read && !ops && endpoint_ == "unknown" && target.rfind(server_->options.apiPath, 0) != 0)
            return SendFile(*web, req);
        if ((target == "/readyz" || target == "/metrics") && req.method() == http::verb::get && server_->options.ops) {
            endpoint_ = target == "/readyz" ? "readyz" : "metrics";
            return server_->options.ops(target, [self = shared_from_this()](int status, std::string type, std::string body) {
                net::post(self->stream_.get_executor(), [self, status, type = std::move(type), body = std::move(body)]() mutable {
                    self->Send({status, status == 200 ? 0 : 5030, std::move(body), 0, type}, self->keepAlive_);
                });
            });
        }
        if (req.method() != http::verb::post) return Send(405, 4050, kNotPost, keepAlive_);
        Request r;
        r.path = std::move(target);
        // The headers the API reads and the proxy's, by their lower-case names; of a repeated
        // one, the last counts. The others are not copied.
        const std::string& proxy = server_->options.trustedProxyHeader;
        r.headers.reserve(8);
        for (const auto& field : req) {
            beast::string_view raw = field.name_string();
            if (raw.size() > 32) {  // longer than any the API reads
                if (beast::iequals(raw, proxy)) r.SetHeader(proxy, std::string(field.value()));
                continue;
            }
            char lower[32];
            for (std::size_t i = 0; i < raw.size(); ++i) lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(raw[i])));
            std::string_view name(lower, raw.size());
            if (!Api::ReadsHeader(name) && name != proxy) continue;
            r.SetHeader(std::string(name), std::string(field.value()));
        }
        r.source = Source(r);
        r.body = std::move(req.body());
        // An answer handed out on the connection's own thread is sent at once (the store hands
        // each network thread the answers of its own connections together); from another
        // thread it goes to the connection's.
        server_->api.Handle(std::move(r), [self = shared_from_this()](std::function<Reply()> build) {
            net::dispatch(self->stream_.get_executor(), [self, build = std::move(build)] {
                Reply reply;
                try {
                    reply = build();
                } catch (const std::exception&) {
                    reply = {500, 5000, kBroken};
                }
                self->Send(std::move(reply), self->keepAlive_);
            });
        });
    }

    // A proxy's request id is kept when it is short and plain, so that it cannot forge log lines.
    static bool PlainId(std::string_view id) {
        if (id.empty() || id.size() > 64) return false;
        for (unsigned char c : id)
            if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
        return true;
    }
    // 16 hex digits: a random prefix of the process and a counter, unique across processes.
    // Each network thread counts its own residue class, so that no counter is shared.
    void NewRequestId() {
        static const unsigned long long prefix = [] {
            unsigned long long v = 0;
            randombytes_buf(&v, sizeof v);
            return v & 0xFFFFFFFFull;
        }();
        unsigned long long n = worker_.nextId++ * worker_.count + worker_.index;
        char buf[24];
        std::snprintf(buf, sizeof buf, "%08llx%08llx", prefix, n & 0xFFFFFFFFull);
        requestId_ = buf;
    }

    // The client's address: the peer's, or the last one a trusted proxy put in its header
    // (earlier entries come from the client and prove nothing).
    std::string Source(const Request& r) const {
        const std::string& header = server_->options.trustedProxyHeader;
        if (header.empty()) return peer_;
        const std::string* value = r.FindHeader(header);
        if (!value) return peer_;
        std::string last = value->substr(value->rfind(',') == std::string::npos ? 0 : value->rfind(',') + 1);
        auto b = last.find_first_not_of(" \t"), e = last.find_last_not_of(" \t");
        if (b == std::string::npos) return peer_;
        last = last.substr(b, e - b + 1);
        beast::error_code ec;
        auto address = net::ip::make_address(last, ec);
        return ec ? peer_ : address.to_string();
    }

    void Send(int status, int code, std::string body, bool keepAlive) { Send({status, code, std::move(body)}, keepAlive); }
    // Writes `reply` with the content type it names.
    void Send(Reply reply, bool keepAlive) {
        int status = reply.http, code = reply.code;
        long long retryAfter = reply.retryAfter;
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
        res->set(http::field::content_type, beast::string_view(reply.contentType.data(), reply.contentType.size()));
        res->set("X-Request-Id", requestId_);
        if (server_->draining.load()) keepAlive = false;  // an orderly stop: this answer is the last
        if (retryAfter > 0) res->set(http::field::retry_after, std::to_string(retryAfter));
        res->keep_alive(keepAlive);
        res->body() = std::move(reply.body);
        res->prepare_payload();
        stream_.expires_after(std::chrono::seconds(30));  // a client that does not read its answer
        http::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive, status, code](beast::error_code ec, std::size_t) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - self->started_).count();
            self->server_->log.Access(self->endpoint_, status, code, ms, self->requestId_);
            ProcessMetrics().Request(self->endpoint_, status, code, ms / 1000.0);
            if (ec || !keepAlive) return self->Close();
            self->Read();
        });
    }

    void SendFile(const StaticFiles& web, const http::request<http::string_body>& req) {
        endpoint_ = "web";
        bool gzip = false;
        for (auto it = req.find(http::field::accept_encoding); it != req.end() && it->name() == http::field::accept_encoding; ++it)
            gzip = gzip || it->value().find("gzip") != beast::string_view::npos;
        std::string ifNoneMatch(req[http::field::if_none_match]);
        StaticReply file = web.Get(std::string(req.target()), gzip, ifNoneMatch);
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(file.status), 11);
        res->set(http::field::content_type, file.status == 200 ? file.contentType : "text/plain; charset=utf-8");
        res->set("X-Content-Type-Options", "nosniff");
        res->set("X-Request-Id", requestId_);
        if (!file.etag.empty()) {
            res->set(http::field::etag, file.etag);
            res->set(http::field::cache_control, "no-cache");  // the names stay, so always ask
            res->set(http::field::vary, "Accept-Encoding");
        }
        if (!file.contentEncoding.empty()) res->set(http::field::content_encoding, file.contentEncoding);
        res->keep_alive(keepAlive_);
        if (req.method() == http::verb::head) {
            res->content_length(file.body.size());  // the length of what a GET would send
        } else {
            res->body() = std::move(file.body);
            res->prepare_payload();
        }
        int status = file.status;
        bool keepAlive = keepAlive_;
        stream_.expires_after(std::chrono::seconds(60));
        http::async_write(stream_, *res, [self = shared_from_this(), res, keepAlive, status](beast::error_code ec, std::size_t) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - self->started_).count();
            self->server_->log.Access(self->endpoint_, status, 0, ms, self->requestId_);
            ProcessMetrics().Request(self->endpoint_, status, 0, ms / 1000.0);
            if (ec || !keepAlive) return self->Close();
            self->Read();
        });
    }

    void Close() {
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
        stream_.socket().close(ec);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<HttpServer::Impl> server_;
    Worker& worker_;
    std::string peer_;
    std::string_view endpoint_ = "-";
    std::string requestId_;
    std::chrono::steady_clock::time_point started_;
    // The idle list's node of this connection, kept in spare_ while it is busy; guarded by the
    // worker's idleMutex, as is inIdle_.
    std::list<IdleEntry> spare_;
    std::list<IdleEntry>::iterator idleAt_;
    bool inIdle_ = false;
    bool keepAlive_ = true;
};

}  // namespace

bool HttpServer::Impl::EvictIdle() {
    std::shared_ptr<Session> victim = Session::TakeOldestIdle(*this);
    if (!victim) return false;
    victim->Evict();
    return true;
}

void HttpServer::Impl::Accept() {
    Worker& next = *workers[nextWorker];
    acceptor.async_accept(next.io, [self = shared_from_this(), &next](beast::error_code ec, tcp::socket s) {
        if (ec == net::error::operation_aborted || !self->acceptor.is_open()) return;
        if (ec) {
            // Out of file descriptors (or a similar shortage): accepting again at once would
            // spin. Make room and wait a little; the pending connections stay in the backlog.
            self->EvictIdle();
            self->retry.expires_after(std::chrono::milliseconds(50));
            self->retry.async_wait([self](beast::error_code) { self->Accept(); });
            return;
        }
        if (self->open.load() >= self->options.maxConnections && !self->EvictIdle()) {
            beast::error_code ignored;
            s.close(ignored);  // every connection is busy with a request: refuse this one
        } else {
            beast::error_code ignored;
            s.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Session>(std::move(s), self, next)->Start();
            self->nextWorker = (self->nextWorker + 1) % self->workers.size();
        }
        self->Accept();
    });
}

HttpServer::HttpServer(const std::vector<net::io_context*>& contexts, Api& api, AccessLog& log, const std::string& host,
                       unsigned short port, HttpOptions options)
    : impl_(std::make_shared<Impl>(contexts, api, log, std::move(options))) {
    tcp::endpoint ep(net::ip::make_address(host), port);
    impl_->acceptor.open(ep.protocol());
    impl_->acceptor.set_option(net::socket_base::reuse_address(true));
    impl_->acceptor.bind(ep);
    impl_->acceptor.listen(4096);  // room for many phones connecting at once
    port_ = impl_->acceptor.local_endpoint().port();
    impl_->Accept();
}

int HttpServer::connections() const { return impl_->open.load(); }

void HttpServer::Drain() {
    if (!impl_->draining.exchange(true)) {
        net::post(impl_->acceptor.get_executor(), [impl = impl_] {
            beast::error_code ignored;
            impl->acceptor.close(ignored);
            impl->retry.cancel();
        });
    }
    while (impl_->EvictIdle()) {
    }
}

}  // namespace Server
