// The web build's HttpGet: the browser's fetch through emscripten_fetch, with no thread. The answer
// arrives in a later frame; the request's state stays alive until then, so that a caller may drop it.
// The browser follows redirects itself.
#include "platform/Http.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

std::shared_ptr<HttpGet> HttpGet::start(const std::string& url, double timeoutSeconds) {
    std::shared_ptr<HttpGet> req(new HttpGet());
    State& state = *req->state_;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        state.error = "only http and https addresses are fetched";
        state.done.store(true, std::memory_order_release);
        return req;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutSeconds * 1000);
    // The callbacks hold a share of the state until the answer is in.
    attr.userData = new std::shared_ptr<State>(req->state_);
    auto finish = [](emscripten_fetch_t* f) {
        auto* held = static_cast<std::shared_ptr<State>*>(f->userData);
        State& s = **held;
        if (f->status >= 200 && f->status < 300)
            s.text.assign(f->data, static_cast<size_t>(std::min<unsigned long long>(f->numBytes, kMaxAnswer)));
        else s.error = f->status == 0 ? "no answer" : "HTTP " + std::to_string(f->status);
        s.done.store(true, std::memory_order_release);
        emscripten_fetch_close(f);
        delete held;
    };
    attr.onsuccess = finish;
    attr.onerror = finish;
    emscripten_fetch(&attr, url.c_str());
    return req;
}

HttpGet::~HttpGet() { state_->abandoned.store(true, std::memory_order_relaxed); }
