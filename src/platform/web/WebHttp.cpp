// The web build's HttpRequest: the browser's fetch through emscripten_fetch, with no thread. The
// answer arrives in a later frame; the request's state stays alive until then, so that a caller may
// drop it. The browser follows redirects itself.
#include "platform/services/Http.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace {

// What a fetch keeps until its answer: the state it fills, and the header texts and body it sends
// (the browser reads them when the request starts, but they must outlive the call).
struct Held {
    std::shared_ptr<void> state;
    std::vector<std::string> headerTexts;
    std::vector<const char*> headers;
    std::string body;
    std::size_t maxAnswer = 0;
};

}  // namespace

std::shared_ptr<HttpRequest> HttpRequest::start(const std::string& url, double timeoutSeconds) {
    Spec spec;
    spec.url = url;
    spec.timeoutSeconds = timeoutSeconds;
    return start(spec);
}

std::shared_ptr<HttpRequest> HttpRequest::start(const Spec& spec) {
    std::shared_ptr<HttpRequest> req(new HttpRequest());
    State& state = *req->state_;
    if (spec.url.rfind("http://", 0) != 0 && spec.url.rfind("https://", 0) != 0) {
        state.error = "only http and https addresses are fetched";
        state.done.store(true, std::memory_order_release);
        return req;
    }
    if (spec.method.size() >= sizeof(emscripten_fetch_attr_t{}.requestMethod)) {
        state.error = "no such method";
        state.done.store(true, std::memory_order_release);
        return req;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, spec.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(spec.timeoutSeconds * 1000);
    // The callbacks hold a share of the state until the answer is in.
    auto* held = new Held;
    held->state = req->state_;
    held->maxAnswer = spec.maxAnswer;
    for (const auto& [name, value] : spec.headers) {
        held->headerTexts.push_back(name);
        held->headerTexts.push_back(value);
    }
    for (const std::string& t : held->headerTexts) held->headers.push_back(t.c_str());
    held->headers.push_back(nullptr);
    if (!spec.headers.empty()) attr.requestHeaders = held->headers.data();
    if (spec.method != "GET") {
        held->body = spec.body;
        attr.requestData = held->body.data();
        attr.requestDataSize = held->body.size();
    }
    attr.userData = held;
    auto finish = [](emscripten_fetch_t* f) {
        auto* h = static_cast<Held*>(f->userData);
        State& s = *static_cast<State*>(h->state.get());
        s.status = f->status;
        if (f->data && f->numBytes > 0) {
            const auto n = static_cast<std::size_t>(f->numBytes);
            s.cut = n > h->maxAnswer;
            s.text.assign(f->data, std::min(n, h->maxAnswer));
        }
        if (f->status < 200 || f->status >= 300)
            s.error = f->status == 0 ? "no answer" : "HTTP " + std::to_string(f->status);
        s.done.store(true, std::memory_order_release);
        emscripten_fetch_close(f);
        delete h;
    };
    attr.onsuccess = finish;
    attr.onerror = finish;
    emscripten_fetch(&attr, spec.url.c_str());
    return req;
}

HttpRequest::~HttpRequest() { state_->abandoned.store(true, std::memory_order_relaxed); }
