#include "platform/Http.h"

#include <curl/curl.h>

#include <mutex>

namespace {

size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* out = static_cast<std::string*>(user);
    // Cap the answer: only success or failure is used, and a hostile server must not fill memory.
    const size_t len = size * n;
    if (out->size() + len > (1u << 20)) return 0;
    out->append(data, len);
    return len;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::shared_ptr<HttpGet> HttpGet::start(const std::string& url, double timeoutSeconds) {
    globalInit();
    std::shared_ptr<HttpGet> req(new HttpGet());
    req->worker_ = std::thread([r = req.get(), url, timeoutSeconds] { r->run(url, timeoutSeconds); });
    return req;
}

HttpGet::~HttpGet() {
    if (worker_.joinable()) worker_.join();
}

void HttpGet::run(const std::string& url, double timeoutSeconds) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        error_ = "cannot start a request";
        done_.store(true, std::memory_order_release);
        return;
    }
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) error_ = curl_easy_strerror(rc);
    else if (status < 200 || status >= 300) error_ = "HTTP " + std::to_string(status);
    else text_ = std::move(body);
    if (!error_.empty()) text_.clear();
    done_.store(true, std::memory_order_release);
}
