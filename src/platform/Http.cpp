/*
 * Runs one HTTP GET through libcurl on a detached thread. The thread and the owner share a state
 * object: the thread fills in the error or the text and then sets the done flag, which the owner
 * polls. In the other direction, destroying the owner sets a flag that the running transfer
 * checks.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace {

struct Body {
    std::string text;
    bool cut = false;
};

// The text never grows past kMaxAnswer, so room cannot wrap below zero. With 1,048,000 bytes held
// and 1,000 arriving, room is 576: those are kept and the transfer ends.
size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t len = size * n;
    const size_t room = HttpGet::kMaxAnswer - body->text.size();
    if (len <= room) {
        body->text.append(data, len);
        return len;
    }
    // Keep what fits and end the transfer: the answer is complete as far as the game cares.
    body->text.append(data, room);
    // Returning less than was offered makes libcurl fail with a write error; this flag lets run()
    // tell the deliberate stop from a real one.
    body->cut = true;
    return 0;
}

// Called often while the request is out; a non-zero return aborts it.
int stillWanted(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::shared_ptr<HttpGet> HttpGet::start(const std::string& url, double timeoutSeconds) {
    globalInit();
    std::shared_ptr<HttpGet> req(new HttpGet());
    // The lambda owns a share of the state and its own copy of the url, so both outlive the caller
    // and the HttpGet.
    std::thread([state = req->state_, url, timeoutSeconds] { run(*state, url, timeoutSeconds); }).detach();
    return req;
}

HttpGet::~HttpGet() { state_->abandoned.store(true, std::memory_order_relaxed); }

void HttpGet::run(State& state, const std::string& url, double timeoutSeconds) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        state.error = "cannot start a request";
        state.done.store(true, std::memory_order_release);
        return;
    }
    Body body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // libcurl calls the progress function only when this is 0; without it an abandoned request
    // would run on until it finished or timed out.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stillWanted);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state.abandoned);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    const bool completed = rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && body.cut);
    if (!completed) state.error = curl_easy_strerror(rc);
    else if (status < 200 || status >= 300) state.error = "HTTP " + std::to_string(status);
    else state.text = std::move(body.text);
    // Must come last: the release pairs with the acquire in isDone(), so whoever sees true also
    // sees the finished error and text.
    state.done.store(true, std::memory_order_release);
}
