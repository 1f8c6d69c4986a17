// HttpClient in the browser: each POST is a window.fetch() whose answer is read as a stream, so
// that an answer past kMaxAnswerBytes is aborted while it downloads (Content-Length is not
// trusted). The answer comes back through m3_web_http_done, which the page calls from its own
// event loop; the transfer's promise is completed in the next Poll(), on the frame, as libcurl's
// transfers are. A page on its own origin needs no CORS; a failed connection, an abort or a
// time-out give status 0 and the empty text; an HTTP error status comes with its body, as with
// libcurl.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>

#include "platform/engine/log.hpp"
#include "platform/http/http_client.hpp"

namespace {
struct Transfer {
    Promise<HttpAnswer> promise;
    bool done = false;
    HttpAnswer answer;  // status 0 until an answer came whole
};
using Transfers = std::map<int, Transfer>;
Transfers* g_client = nullptr;  // the transfers of the one client whose answers the page hands in

// Starts the request; calls _m3_web_http_done(id, status, data, size) once, later, from the event
// loop (status 0: no answer). `limit`: bytes past which the download is aborted.
EM_JS(void, m3_web_http_start,
      (int id, const char* url, const char* body, int bodySize, const char* headerLines, int timeoutMs, int limit), {
    const target = UTF8ToString(url);
    const payload = HEAPU8.slice(body, body + bodySize);
    const headers = new Headers();
    for (const line of UTF8ToString(headerLines).split("\n")) {
        const colon = line.indexOf(":");
        if (colon > 0) headers.append(line.slice(0, colon), line.slice(colon + 1));
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), timeoutMs);
    const finish = (status, bytes) => {
        clearTimeout(timer);
        const size = bytes ? bytes.length : 0;
        const ptr = size ? _malloc(size) : 0;
        if (ptr) HEAPU8.set(bytes, ptr);
        _m3_web_http_done(id, ptr || !size ? status : 0, ptr, size);
        if (ptr) _free(ptr);
    };
    fetch(target, {method: "POST", body: payload, headers, signal: abort.signal, credentials: "same-origin",
                   cache: "no-store", redirect: "error"})
        .then(async (response) => {
            const reader = response.body.getReader();
            const parts = [];
            let total = 0;
            for (;;) {
                const {done, value} = await reader.read();
                if (done) break;
                total += value.length;
                if (total > limit) {
                    abort.abort();
                    return finish(0, null);
                }
                parts.push(value);
            }
            const all = new Uint8Array(total);
            let at = 0;
            for (const p of parts) { all.set(p, at); at += p.length; }
            finish(response.status, all);
        })
        .catch(() => finish(0, null));
});
}  // namespace

struct HttpClient::Impl {
    Transfers transfers;
    int nextId = 1;
};

extern "C" EMSCRIPTEN_KEEPALIVE void m3_web_http_done(int id, int status, const char* data, int size) {
    if (!g_client) return;
    auto it = g_client->find(id);
    if (it == g_client->end()) return;  // the client went away meanwhile
    it->second.done = true;
    it->second.answer.status = status;
    if (status != 0 && size > 0) it->second.answer.body.assign(data, static_cast<std::size_t>(size));
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) { g_client = &impl_->transfers; }

HttpClient::~HttpClient() {
    if (g_client == &impl_->transfers) g_client = nullptr;
    for (auto& [id, t] : impl_->transfers) t.promise.Set(HttpAnswer{});
}

void HttpClient::WaitForActivity(int) {
    // The answers arrive from the browser's event loop, between frames: waiting here would hold
    // them back.
}

Future<HttpAnswer> HttpClient::Post(const std::string& url, const std::string& body, const Headers& headers,
                                     double timeoutSeconds) {
    int id = impl_->nextId++;
    Transfer& t = impl_->transfers[id];
    Future<HttpAnswer> future = t.promise.GetFuture();
    std::string lines;
    for (const auto& [name, value] : headers) lines += name + ":" + value + "\n";
    if (!(timeoutSeconds > 0 && timeoutSeconds <= kMaxTimeoutSeconds)) timeoutSeconds = kDefaultTimeoutSeconds;
    m3_web_http_start(id, url.c_str(), body.data(), static_cast<int>(body.size()), lines.c_str(),
                      static_cast<int>(timeoutSeconds * 1000), static_cast<int>(kMaxAnswerBytes));
    running_ = static_cast<int>(impl_->transfers.size());
    return future;
}

void HttpClient::Advance() {
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        if (!it->second.done) {
            ++it;
            continue;
        }
        if (it->second.answer.status == 0) Log::Info("HTTP request failed: no answer, or one past the size limit");
        Promise<HttpAnswer> p = it->second.promise;
        HttpAnswer answer = std::move(it->second.answer);
        it = impl_->transfers.erase(it);
        running_ = static_cast<int>(impl_->transfers.size());
        p.Set(std::move(answer));
    }
}
