// src/platform/services/Http.h: one HTTP request in the background (a GET, or a POST or PUT with a body and
// headers), with a completion flag, an error, the status and the answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HttpRequest {
public:
    // The longest answer kept: a longer one is cut here and counts as an answer all the same (only
    // success or failure is used, and a hostile server must not fill memory).
    static constexpr std::size_t kMaxAnswer = 1u << 20;
    // Redirects followed at most, over http and https only.
    static constexpr long kMaxRedirects = 3;
    // The desktop's HTTP library, opened on the first request and kept; without it every request
    // fails. (The web build asks the browser.)
    static constexpr const char* kLibrary = "libcurl.so.4";

    // What to ask: the method ("GET", "POST", "PUT"), the address, extra headers (name, value), the
    // body of a POST or PUT, the time allowed and the longest answer kept.
    struct Spec {
        std::string method = "GET";
        std::string url;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        double timeoutSeconds = 5;
        std::size_t maxAnswer = kMaxAnswer;
    };

    // Starts the request at once on a thread of its own; it gives up after timeoutSeconds. The
    // first request opens and sets up the HTTP library first, on the caller's thread (4-5 ms).
    static std::shared_ptr<HttpRequest> start(const std::string& url, double timeoutSeconds = 5);
    static std::shared_ptr<HttpRequest> start(const Spec& spec);
    // Abandons a request still out: it is aborted on its own thread, and nothing waits for it.
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Read these only once isDone() is true.
    bool isDone() const { return state_->done.load(std::memory_order_acquire); }
    const std::string& error() const { return state_->error; }  // empty on success (a 2xx answer)
    // The answer's body: of a 2xx answer, or of a refusal (a 4xx or 5xx that says why).
    const std::string& text() const { return state_->text; }
    // The answer's HTTP status; 0 when no answer came (no connection, a time-out).
    int status() const { return state_->status; }
    // The answer was longer than the spec's maxAnswer and was cut there.
    bool cut() const { return state_->cut; }

    // Why a request made with the HTTP library of that name would fail ("no HTTP library: ..."),
    // or empty when it opens and has all a request needs. Requests always use kLibrary.
    static std::string libraryProblem(const std::string& library);

private:
    // What the request's thread and its owner share; the thread keeps it alive as long as it runs.
    struct State {
        std::atomic<bool> done{false};
        std::atomic<bool> abandoned{false};
        std::string error;
        std::string text;
        int status = 0;
        bool cut = false;
    };
    HttpRequest() : state_(std::make_shared<State>()) {}
    static void run(State& state, const Spec& spec);

    std::shared_ptr<State> state_;
};

// The name the daily gift's time check knows it by.
using HttpGet = HttpRequest;
