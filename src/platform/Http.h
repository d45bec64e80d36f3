// src/platform/Http.h: one HTTP GET in the background, with a completion flag, an error and the answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

class HttpGet {
public:
    // The longest answer kept: a longer one is cut here and counts as an answer all the same (only
    // success or failure is used, and a hostile server must not fill memory).
    static constexpr std::size_t kMaxAnswer = 1u << 20;
    // Redirects followed at most, over http and https only.
    static constexpr long kMaxRedirects = 3;
    // The desktop's HTTP library, opened on the first request and kept; without it every request
    // fails. (The web build asks the browser.)
    static constexpr const char* kLibrary = "libcurl.so.4";

    // Starts the request at once on a thread of its own; it gives up after timeoutSeconds. The
    // first request opens and sets up the HTTP library first, on the caller's thread (4-5 ms).
    static std::shared_ptr<HttpGet> start(const std::string& url, double timeoutSeconds = 5);
    // Abandons a request still out: it is aborted on its own thread, and nothing waits for it.
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    // Read these only once isDone() is true.
    bool isDone() const { return state_->done.load(std::memory_order_acquire); }
    const std::string& error() const { return state_->error; }  // empty on success (a 2xx answer)
    const std::string& text() const { return state_->text; }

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
    };
    HttpGet() : state_(std::make_shared<State>()) {}
    static void run(State& state, const std::string& url, double timeoutSeconds);

    std::shared_ptr<State> state_;
};
