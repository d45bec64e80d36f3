#include "platform/services/Http.h"

// Only the types and constants come from the header: the library itself is opened on the first
// request, so a game that never asks for anything never maps it and the TLS, LDAP and SSH
// libraries it pulls in.
#include <curl/curl.h>
#include <dlfcn.h>

#include <thread>

namespace {

// The few functions of libcurl that a request uses, found in the library by name.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    // Both are variadic: called through a pointer of the variadic type, as the library defines them.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    std::string problem;  // why no request can be made; empty when all is there
};

template <typename Fn>
void take(void* lib, const std::string& library, const char* name, Fn& fn, std::string& problem) {
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!fn && problem.empty()) problem = "no HTTP library: " + library + " has no " + name;
}

Curl openCurl(const std::string& library) {
    Curl c;
    void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        c.problem = "no HTTP library: " + (why ? std::string(why) : library);
        return c;
    }
    take(lib, library, "curl_global_init", c.globalInit, c.problem);
    take(lib, library, "curl_easy_init", c.easyInit, c.problem);
    take(lib, library, "curl_easy_setopt", c.easySetopt, c.problem);
    take(lib, library, "curl_easy_getinfo", c.easyGetinfo, c.problem);
    take(lib, library, "curl_easy_perform", c.easyPerform, c.problem);
    take(lib, library, "curl_easy_cleanup", c.easyCleanup, c.problem);
    take(lib, library, "curl_easy_strerror", c.easyStrerror, c.problem);
    take(lib, library, "curl_slist_append", c.slistAppend, c.problem);
    take(lib, library, "curl_slist_free_all", c.slistFreeAll, c.problem);
    if (!c.problem.empty()) {
        dlclose(lib);
        return Curl{.problem = c.problem};
    }
    // Once open it stays for the rest of the process: requests are rare, and reopening gains nothing.
    return c;
}

// Opened and set up once, by the first request on the thread that makes it (4-5 ms, once). Not
// on the request's own thread: a game that quits meanwhile would run the finalisers of the
// libraries being loaded, and OpenSSL's clean-up, under a set-up still going on, and crash.
// Never destroyed: a request's thread may still use it while the process exits.
const Curl& loadedCurl() {
    static const Curl& c = *new Curl([] {
        Curl c = openCurl(HttpRequest::kLibrary);
        if (c.problem.empty() && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            c = Curl{.problem = "no HTTP library: " + std::string(HttpRequest::kLibrary) + " would not start"};
        return c;
    }());
    return c;
}

struct Body {
    std::string text;
    std::size_t max = HttpRequest::kMaxAnswer;
    bool cut = false;
};

size_t collect(char* data, size_t size, size_t n, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t len = size * n;
    const size_t room = body->max - body->text.size();
    if (len <= room) {
        body->text.append(data, len);
        return len;
    }
    // Keep what fits and end the transfer: the answer is complete as far as the game cares.
    body->text.append(data, room);
    body->cut = true;
    return 0;
}

// Called often while the request is out; a non-zero return aborts it.
int stillWanted(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

std::string HttpRequest::libraryProblem(const std::string& library) { return openCurl(library).problem; }

std::shared_ptr<HttpRequest> HttpRequest::start(const std::string& url, double timeoutSeconds) {
    Spec spec;
    spec.url = url;
    spec.timeoutSeconds = timeoutSeconds;
    return start(spec);
}

std::shared_ptr<HttpRequest> HttpRequest::start(const Spec& spec) {
    const Curl& lib = loadedCurl();
    std::shared_ptr<HttpRequest> req(new HttpRequest());
    if (!lib.problem.empty()) {
        req->state_->error = lib.problem;
        req->state_->done.store(true, std::memory_order_release);
        return req;
    }
    std::thread([state = req->state_, spec] { run(*state, spec); }).detach();
    return req;
}

HttpRequest::~HttpRequest() { state_->abandoned.store(true, std::memory_order_relaxed); }

void HttpRequest::run(State& state, const Spec& spec) {
    const Curl& lib = loadedCurl();  // opened by start()
    CURL* curl = lib.easyInit();
    if (!curl) {
        state.error = "cannot start a request";
        state.done.store(true, std::memory_order_release);
        return;
    }
    Body body;
    body.max = spec.maxAnswer;
    const long timeoutMs = static_cast<long>(spec.timeoutSeconds * 1000);
    lib.easySetopt(curl, CURLOPT_URL, spec.url.c_str());
    lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easySetopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    lib.easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easySetopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, collect);
    lib.easySetopt(curl, CURLOPT_WRITEDATA, &body);
    lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, stillWanted);
    lib.easySetopt(curl, CURLOPT_XFERINFODATA, &state.abandoned);
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : spec.headers) headers = lib.slistAppend(headers, (name + ": " + value).c_str());
    if (headers) lib.easySetopt(curl, CURLOPT_HTTPHEADER, headers);
    if (spec.method != "GET") {
        // A redirect keeps the method: the game's server does not redirect its API.
        lib.easySetopt(curl, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
        lib.easySetopt(curl, CURLOPT_POSTFIELDS, spec.body.data());
        lib.easySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec.body.size()));
    }
    const CURLcode rc = lib.easyPerform(curl);
    long status = 0;
    lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.easyCleanup(curl);
    if (headers) lib.slistFreeAll(headers);
    const bool completed = rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && body.cut);
    state.cut = body.cut;
    if (!completed) {
        state.error = lib.easyStrerror(rc);
    } else {
        state.status = static_cast<int>(status);
        if (status < 200 || status >= 300) state.error = "HTTP " + std::to_string(status);
        state.text = std::move(body.text);
    }
    state.done.store(true, std::memory_order_release);
}
