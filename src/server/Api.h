// src/server/Api.h: the server's HTTP face: the game's JSON API, the trusted clock, the health check
// and the web page's files. docs/server.md lists every route.
#pragma once

#include "app/RunRecord.h"
#include "server/Store.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib
class Verifier;

struct ApiOptions {
    std::string build;                      // the build this server verifies
    std::vector<std::string> acceptBuilds;  // more builds taken in, verified by other processes on the database
    std::string webDir;                     // the built page; empty: no page
    std::size_t maxRunBytes = 16u << 20;    // a run's body, after any decompression
    RunLimits runLimits;
    int requestsPerMinutePerAddress = 1200;  // every request, counted by this process; 0: no limit
    int writesPerMinutePerAccount = 30;      // submissions and name changes, counted in the database
    int accountsPerHourPerAddress = 20;      // new accounts, counted in the database
    bool trustForwardedFor = false;          // take the client's address from X-Forwarded-For (behind a proxy)
    int workers = 0;                         // for /health
};

class Api {
public:
    Api(Store& store, Verifier* verifier, ApiOptions options);
    // Adds every route and the request log to the server.
    void mount(httplib::Server& server);

private:
    struct Caller;
    std::string address(const httplib::Request& req) const;
    bool addressAllowed(const std::string& addr);

    Store& store_;
    Verifier* verifier_;
    ApiOptions options_;
    std::mutex rateMutex_;
    struct Window {
        std::int64_t minute = 0;
        int count = 0;
    };
    std::map<std::string, Window> perAddress_;
};

// Whether a display name is one the boards may show: 1 to 16 characters, letters, digits, spaces
// (not at either end, not two together), '-', '_' and '.'.
bool validName(const std::string& name);

// Whether an Accept-Encoding header value accepts `coding` (named with a weight above zero).
bool acceptsEncoding(const std::string& accept, const std::string& coding);
