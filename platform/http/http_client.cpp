#include "platform/http/http_client.hpp"

#include <curl/curl.h>

#include <map>

#include "platform/engine/log.hpp"

struct HttpClient::Impl {
    struct Transfer {
        CURL* easy;
        curl_slist* headers;
        std::string response;
        Promise<HttpAnswer> promise;
    };
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
};

namespace {
// Appends to the answer; an answer past the limit ends the transfer as a failure (curl reports a
// write error), so a broken or hostile server cannot fill the memory.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<std::string*>(user);
    if (response->size() + size * count > HttpClient::kMaxAnswerBytes) return 0;
    response->append(data, size * count);
    return size * count;
}
}  // namespace

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
}


void HttpClient::WaitForActivity(int maxMilliseconds) {
    if (impl_->transfers.empty() || maxMilliseconds <= 0) return;
    curl_multi_poll(impl_->multi, nullptr, 0, maxMilliseconds, nullptr);
}

HttpClient::~HttpClient() {
    auto& transfers_ = impl_->transfers;
    CURLM* multi_ = impl_->multi;
    for (auto& [easy, t] : transfers_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(t->headers);
        t->promise.Set(HttpAnswer{});
    }
    curl_multi_cleanup(multi_);
}

Future<HttpAnswer> HttpClient::Post(const std::string& url, const std::string& body, const Headers& headers,
                                     double timeoutSeconds) {
    auto& transfers_ = impl_->transfers;
    CURLM* multi_ = impl_->multi;
    auto t = std::make_unique<Impl::Transfer>();
    Future<HttpAnswer> future = t->promise.GetFuture();
    t->easy = curl_easy_init();
    t->headers = nullptr;
    if (!t->easy) {
        t->promise.Set(HttpAnswer{});
        return future;
    }
    for (const auto& [name, value] : headers) t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    // An empty value removes a header libcurl would add by itself.
    t->headers = curl_slist_append(t->headers, "Accept:");
    t->headers = curl_slist_append(t->headers, "Expect:");
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());  // POSTFIELDS would not be copied
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t->response);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request always ends: a time-out that is not a sensible number falls back to the default.
    if (!(timeoutSeconds > 0 && timeoutSeconds <= kMaxTimeoutSeconds)) timeoutSeconds = kDefaultTimeoutSeconds;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_multi_add_handle(multi_, e);
    transfers_[e] = std::move(t);
    running_ = static_cast<int>(transfers_.size());
    Poll();
    return future;
}

void HttpClient::Advance() {
    auto& transfers_ = impl_->transfers;
    CURLM* multi_ = impl_->multi;
    int still = 0;
    curl_multi_perform(multi_, &still);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        auto it = transfers_.find(m->easy_handle);
        if (it == transfers_.end()) continue;
        Impl::Transfer& t = *it->second;
        // A transport error or a time-out answers nothing, whatever part of a body had come.
        HttpAnswer answer;
        if (m->data.result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            answer.status = static_cast<int>(status);
            answer.body = std::move(t.response);
        } else {
            Log::Info(std::string("HTTP request failed: ") + curl_easy_strerror(m->data.result));
        }
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headers);
        Promise<HttpAnswer> p = t.promise;
        transfers_.erase(it);
        running_ = static_cast<int>(transfers_.size());
        p.Set(std::move(answer));
    }
}
