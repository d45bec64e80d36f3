// src/platform/Http.h: one HTTP GET in the background, with a completion flag, an error and the answer.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class HttpGet {
public:
    // Starts the request at once; it gives up after timeoutSeconds.
    static std::shared_ptr<HttpGet> start(const std::string& url, double timeoutSeconds = 5);
    ~HttpGet();

    // Read these only once isDone() is true.
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    const std::string& error() const { return error_; }  // empty on success (a 2xx answer)
    const std::string& text() const { return text_; }

private:
    HttpGet() = default;
    void run(const std::string& url, double timeoutSeconds);

    std::thread worker_;
    std::atomic<bool> done_{false};
    std::string error_;
    std::string text_;
};
