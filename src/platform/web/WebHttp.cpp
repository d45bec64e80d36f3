// The web build's HttpGet: the browser's fetch through emscripten_fetch, with no thread. The answer
// arrives in a later frame; the request keeps itself alive until then, so that a caller may drop it.
#include "platform/Http.h"

#include <emscripten/fetch.h>

#include <cstring>

namespace {

constexpr unsigned long long kMaxAnswer = 1u << 20;  // only success or failure is used; a hostile server must not fill memory

}  // namespace

std::shared_ptr<HttpGet> HttpGet::start(const std::string& url, double timeoutSeconds) {
    std::shared_ptr<HttpGet> req(new HttpGet());
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        req->error_ = "only http and https addresses are fetched";
        req->done_.store(true, std::memory_order_release);
        return req;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutSeconds * 1000);
    // The callbacks hold a share of the request until the answer is in.
    attr.userData = new std::shared_ptr<HttpGet>(req);
    auto finish = [](emscripten_fetch_t* f) {
        auto* held = static_cast<std::shared_ptr<HttpGet>*>(f->userData);
        HttpGet& r = **held;
        if (f->status >= 200 && f->status < 300) {
            if (f->numBytes > kMaxAnswer) r.error_ = "the answer is too long";
            else r.text_.assign(f->data, size_t(f->numBytes));
        } else {
            r.error_ = f->status == 0 ? "no answer" : "HTTP " + std::to_string(f->status);
        }
        r.done_.store(true, std::memory_order_release);
        emscripten_fetch_close(f);
        delete held;
    };
    attr.onsuccess = finish;
    attr.onerror = finish;
    emscripten_fetch(&attr, url.c_str());
    return req;
}

HttpGet::~HttpGet() = default;
