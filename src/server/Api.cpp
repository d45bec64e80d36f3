/*
 * Answers the game's HTTP requests: accounts and their names, submitted runs, leader boards, the
 * server's clock and the web page's files. Routes are mounted on a httplib server behind one
 * wrapper, which applies the per-address limit and turns a thrown Refusal or database error into a
 * JSON answer. An account route first proves the caller by token, then checks the body, then
 * spends the write allowance, and only then touches the store. A submitted run is merely queued
 * here; the verifier is woken and the sender reads the outcome later by submission number.
 * Thread-local values carry the start time and proven account from the handlers to the request
 * log.
 */
#include "server/Api.h"

#include "server/Secrets.h"
#include "server/ServerLog.h"
#include "server/Verifier.h"

#include <fmt/format.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kSmallBody = 4096;  // every body but a run's
// Holds one capture group, so the id is matches[1] and a group added after it, such as a run
// number, is matches[2]. It reaches fmt::format as an argument, so its braces need no doubling
// there.
constexpr const char* kIdPattern = "([0-9a-f]{32})";

// What the request log says of the request being handled on this thread.
thread_local std::chrono::steady_clock::time_point tRequestStart;
// Empty unless the request proved or created an account; cleared before each request because a
// thread serves many.
thread_local std::string tAccount;

// A refusal: the status and the message the caller sees.
struct Refusal {
    int status;
    std::string message;
};
// Works by throwing, so it belongs inside handlers run by mount's answer, which catches it.
// Callers use an optional's value right after a refuse without testing again, which relies on this
// never returning.
[[noreturn]] void refuse(int status, std::string message) { throw Refusal{status, std::move(message)}; }

// The replace handler turns invalid UTF-8, for instance in an error text, into a replacement
// character; by default dump would throw on it.
void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", "application/json");
}

// A body of at most `limit` bytes, after any decompression the request asked for.
// A request with neither a length nor chunks has no body (reading one would wait for the connection
// to close).
std::string readBody(const httplib::Request& req, const httplib::ContentReader& reader, std::size_t limit) {
    std::string body;
    if (!req.has_header("Content-Length") && req.get_header_value("Transfer-Encoding").find("chunked") == std::string::npos)
        return body;
    const std::string tooLong = fmt::format("the body is longer than {} bytes", limit);
    // Refuses on the declared length before reading anything: with a limit of 4096, 4096 passes
    // and 4097 is refused. The count below is still needed, since a chunked body declares no
    // length and a compressed one grows as it is unpacked.
    if (req.has_header("Content-Length") && req.get_header_value<std::uint64_t>("Content-Length") > limit)
        refuse(413, tooLong);
    bool over = false;
    const bool read = reader([&](const char* data, std::size_t n) {
        // Tested before appending, so body never holds more than the limit.
        if (body.size() + n > limit) {
            over = true;
            return false;
        }
        body.append(data, n);
        return true;
    });
    // Stopping the reader makes read false as well, so over must be looked at first; otherwise a
    // body that is too long would be reported as unreadable.
    if (over) refuse(413, tooLong);
    if (!read) refuse(400, "the body could not be read");
    return body;
}

// The false argument makes a syntax error come back as a discarded value instead of an exception.
// What is returned is certainly an object, so callers may search and iterate it directly.
nlohmann::json parseObject(const std::string& body) {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) refuse(400, "the body is not JSON");
    if (!j.is_object()) refuse(400, "the body must be a JSON object");
    return j;
}

// Refuses at the first key outside the list, so a misspelt field is reported rather than ignored.
// An empty list permits only {}.
void onlyFields(const nlohmann::json& j, std::initializer_list<const char*> known) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            refuse(400, fmt::format("unknown field \"{}\"", key));
    }
}

json entryJson(const BoardEntry& e) {
    return {{"rank", e.rank},
            {"account", e.account},
            {"name", e.name ? json(*e.name) : json(nullptr)},
            {"distance", e.distance},
            {"coins", e.coins},
            {"submission", e.submission},
            {"at", e.at}};
}

// The keys reason, result and verified_at are present in every state and null until there is a
// value, so a reader need not test for them.
json submissionJson(const Submission& s) {
    json j{{"submission", s.id},
           {"state", s.state},
           {"seed", s.seed},
           {"build", s.build},
           {"claim", {{"distance", s.claimDistance}, {"coins", s.claimCoins}}},
           {"submitted_at", s.submittedAt}};
    j["reason"] = s.reason ? json(*s.reason) : json(nullptr);
    // The distance alone decides whether there is a result; a missing coin count then reads as 0.
    if (s.distance) j["result"] = {{"distance", *s.distance}, {"coins", s.coins.value_or(0)}};
    else j["result"] = nullptr;
    j["verified_at"] = s.verifiedAt ? json(*s.verifiedAt) : json(nullptr);
    return j;
}

// ---- the web page ----

const char* mimeType(const std::string& ext) {
    // Extensions match exactly, dot and case included: ".PNG" falls to application/octet-stream.
    // Since responses carry nosniff, browsers go by this type, so a new kind of script or style
    // file needs its entry here.
    static const std::map<std::string, const char*> types{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
}

bool acceptsEncoding(const httplib::Request& req, const std::string& coding) {
    // The leading :: is needed to reach the function that takes two strings: an unqualified name
    // would find this overload first, which hides the outer one.
    return ::acceptsEncoding(req.get_header_value("Accept-Encoding"), coding);
}

std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // An empty file inserts no characters and so sets s's failbit, but str() still gives an empty
    // string. An empty file is thus told apart from one that cannot be opened, which gives
    // nullopt.
    s << in.rdbuf();
    return s.str();
}

// A name that carries its content's hash (web/make-page's lanerun.<12 hex digits>.wasm) never
// changes what it holds: browsers may keep it for good.
bool hashedName(const std::string& name) {
    const size_t ext = name.rfind('.');
    // In "lanerun.0123456789ab.wasm" the last dot is at 20 and the one before the hash at 20 - 13
    // = 7, leaving 8 to 19 for the digits. The test for ext < 13 comes first because the unsigned
    // subtraction would otherwise wrap.
    if (ext == std::string::npos || ext < 13 || name[ext - 13] != '.') return false;
    return std::all_of(name.begin() + long(ext) - 12, name.begin() + long(ext),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A file of the page, or false. Paths are taken only inside the page's folder; a compressed copy
// beside a file (NAME.br, NAME.gz) is sent to a browser that takes it.
bool servePage(const std::string& root, const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path;
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos)
        return false;
    if (path.back() == '/') path += "index.html";
    // Dropping the first slash makes the path relative, and normalising folds inner steps:
    // "/a/../b" becomes "b", while "/a/../../b" becomes "../b" and is refused below. "//b" leaves
    // "/b", which is absolute and refused too.
    const fs::path rel = fs::path(path.substr(1)).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return false;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return false;
    // Resolves symbolic links, so a link in the folder that leads elsewhere shows its real place
    // to the comparison below. The weak form also accepts a file that does not exist, which
    // is_regular_file then turns down.
    const fs::path file = fs::weakly_canonical(base / rel, ec);
    if (ec) return false;
    // Compares whole path components: with base /srv/web, the file /srv/webdata/x stops matching
    // at the second one, where a comparison of text prefixes would let it through.
    const auto [end, _] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (end != base.end() || !fs::is_regular_file(file, ec)) return false;

    const std::string type = mimeType(file.extension().string());
    // The same address can give three different bodies, so caches must keep them apart by the
    // request's Accept-Encoding.
    res.set_header("Vary", "Accept-Encoding");
    // A hashed name may be kept for 31536000 seconds, which is 365 days. With no-cache a browser
    // may still store the file but must ask again before using it.
    res.set_header("Cache-Control",
                   hashedName(file.filename().string()) ? "public, max-age=31536000, immutable" : "no-cache");
    // Brotli is tried before gzip whatever weights the browser gave them. A missing or unreadable
    // copy moves on to the next coding and at last to the plain file. The content type stays that
    // of the unpacked file.
    for (const auto& [coding, ext] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
        if (!acceptsEncoding(req, coding)) continue;
        fs::path packed = file;
        packed += ext;
        if (auto body = fs::is_regular_file(packed, ec) ? readFile(packed) : std::nullopt) {
            res.set_header("Content-Encoding", coding);
            res.set_content(*body, type);
            return true;
        }
    }
    auto body = readFile(file);
    if (!body) return false;
    res.set_content(*body, type);
    return true;
}

}  // namespace

// An Accept-Encoding list names the coding with a weight above zero ("br", "br;q=0.5"); "br;q=0"
// refuses it. The weight is read as a number, so "q=0.5" is an acceptance, not a refusal.
bool acceptsEncoding(const std::string& accept, const std::string& coding) {
    std::istringstream in(accept);
    for (std::string part; std::getline(in, part, ',');) {
        const size_t a = part.find_first_not_of(" \t");
        if (a == std::string::npos) continue;
        const size_t end = part.find_first_of(" \t;", a);
        // Compares the whole token, so "brx" is not "br". Case counts, and a "*" entry is not
        // taken as naming the coding.
        if (part.compare(a, end == std::string::npos ? std::string::npos : end - a, coding) != 0) continue;
        double q = 1;
        // For " br;q=0.5", a is 1, end is 3 and the weight is found at 4, so the number is read
        // from 6. Without parameters the search starts at the end of the part, finds nothing and
        // leaves the weight at 1.
        const size_t qAt = part.find("q=", end == std::string::npos ? part.size() : end);
        if (qAt != std::string::npos) {
            char* stop = nullptr;
            q = std::strtod(part.c_str() + qAt + 2, &stop);
            if (stop == part.c_str() + qAt + 2) q = 0;  // a weight that is not a number counts as none
        }
        // The first entry that names the coding decides; later repeats are not read.
        return q > 0;
    }
    return false;
}

// Only ASCII passes, so the 16 bytes counted here are also 16 characters. "a b" is accepted; "a
// b", " a" and the empty name are not.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > 16 || name.front() == ' ' || name.back() == ' ') return false;
    char last = 0;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
                        c == '_' || c == '.';
        if (!ok || (c == ' ' && last == ' ')) return false;
        last = c;
    }
    return true;
}

// The account a request's token names: the one in the path, or a refusal.
struct Api::Caller {
    // Made only by the caller lambda in mount, so code that is handed a Caller has the token check
    // behind it.
    Account account;
};

// The verifier may be null: runs are then still stored as queued, nothing is notified, and /health
// reports 0 being verified.
Api::Api(Store& store, Verifier* verifier, ApiOptions options)
    : store_(store), verifier_(verifier), options_(std::move(options)) {}

// Gives the key for the per-address limits and the address in the log. A client can write
// X-Forwarded-For itself, so it counts only when the options say so. The first entry is used,
// trimmed and cut to 64 characters: " a , b" gives "a". A blank first entry falls back to the
// connection's address.
std::string Api::address(const httplib::Request& req) const {
    if (options_.trustForwardedFor && req.has_header("X-Forwarded-For")) {
        const std::string f = req.get_header_value("X-Forwarded-For");
        const std::string first = f.substr(0, f.find(','));
        const size_t a = first.find_first_not_of(' '), b = first.find_last_not_of(' ');
        if (a != std::string::npos) return first.substr(a, b - a + 1).substr(0, 64);
    }
    return req.remote_addr;
}

// Counts requests in fixed clock minutes; a limit of zero or less turns this off. With a limit of
// 3, the first three calls in a minute pass and the fourth fails, until unixNow() / 60 changes.
// Refused requests count too. The lock is needed because handlers run on several threads.
bool Api::addressAllowed(const std::string& addr) {
    if (options_.requestsPerMinutePerAddress <= 0) return true;
    const std::int64_t minute = unixNow() / 60;
    std::lock_guard lock(rateMutex_);
    // Past 100000 addresses, windows of other minutes are dropped; they would be reset on their
    // next use anyway. Those of the current minute must stay, since they hold live counts.
    if (perAddress_.size() > 100000) std::erase_if(perAddress_, [&](const auto& kv) { return kv.second.minute != minute; });
    Window& w = perAddress_[addr];
    if (w.minute != minute) w = {minute, 0};
    return ++w.count <= options_.requestsPerMinutePerAddress;
}

// The handlers keep this, so the Api must outlive the server's use of them. They copy the local
// lambdas for the same reason: mount has returned by the time a request comes in.
void Api::mount(httplib::Server& svr) {
    // Every handler runs inside these: refusals and database failures become clear answers.
    auto answer = [this](const httplib::Request& req, httplib::Response& res, const std::function<void()>& handle) {
        try {
            // Inside the try so that its own refusal is answered like the others, and before the
            // handler so that a refused request has no body read and no store call made.
            if (!addressAllowed(address(req))) {
                res.set_header("Retry-After", "60");
                refuse(429, "too many requests from this address");
            }
            handle();
        } catch (const Refusal& r) {
            reply(res, r.status, {{"error", r.message}});
        } catch (const SqlError& e) {
            // The database's own message goes to the log only; the caller gets a general sentence.
            logEvent({{"event", "database_error"}, {"path", req.path}, {"error", e.what()}});
            reply(res, 503, {{"error", "the database is not available"}});
        }
    };
    using Plain = std::function<void(const httplib::Request&, httplib::Response&)>;
    using WithBody = std::function<void(const httplib::Request&, httplib::Response&, const httplib::ContentReader&)>;
    auto guarded = [answer](Plain handler) -> httplib::Server::Handler {
        return [answer, handler](const httplib::Request& req, httplib::Response& res) {
            answer(req, res, [&] { handler(req, res); });
        };
    };
    auto guardedBody = [answer](WithBody handler) -> httplib::Server::HandlerWithContentReader {
        return [answer, handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& r) {
            answer(req, res, [&] { handler(req, res, r); });
        };
    };

    // The account of the path, proven by its token ("Authorization: Bearer TOKEN").
    auto caller = [this](const httplib::Request& req) {
        // Needs a route whose first capture group is the account id.
        const std::string id = req.matches[1];
        const std::string auth = req.get_header_value("Authorization");
        constexpr std::string_view bearer = "Bearer ";
        // The prefix is tested first because substr would throw on a header shorter than "Bearer
        // ".
        if (!auth.starts_with(bearer) || !isHex(std::string_view(auth).substr(bearer.size()), 64))
            refuse(401, "an account token is needed (Authorization: Bearer TOKEN)");
        // The store knows only the token's hash, so the lookup hashes what was sent.
        const auto account = store_.accountByToken(sha256Hex(std::string_view(auth).substr(bearer.size())));
        if (!account) refuse(401, "unknown token");
        if (!sameSecret(account->id, id)) refuse(403, "the token is not this account's");
        // Set after both checks, so the log names an account only once its token has been matched
        // to the path.
        tAccount = account->id;
        return Caller{*account};
    };
    auto writeAllowed = [this](const Caller& c) {
        if (options_.writesPerMinutePerAccount <= 0) return;
        // The end of the current clock minute: at 125 seconds, (125 / 60 + 1) * 60 = 180. Handlers
        // call this after checking the input, so a malformed request uses up none of the
        // allowance.
        const std::int64_t end = (unixNow() / 60 + 1) * 60;
        if (store_.countEvent("account-writes:" + c.account.id, end) > options_.writesPerMinutePerAccount)
            refuse(429, "too many changes from this account; try again in a minute");
    };

    svr.set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
        tRequestStart = std::chrono::steady_clock::now();
        tAccount.clear();
        res.set_header("X-Content-Type-Options", "nosniff");
        // Unhandled lets the request go on to its route.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    svr.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tRequestStart).count();
        // Times are rounded to a thousandth of a millisecond: 1.23456 is logged as 1.235.
        json line{{"event", "request"},   {"method", req.method},
                  {"path", req.path},  // the path only: no query
                  {"status", res.status}, {"ms", std::round(ms * 1000) / 1000},
                  {"addr", address(req)}, {"bytes", res.body.size()}};
        if (!tAccount.empty()) line["account"] = tAccount;
        logEvent(line);
    });
    // Catches what answer does not, both for the log and for the reply. Something thrown that is
    // no std::exception is logged as "unknown".
    svr.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        try {
            std::rethrow_exception(std::move(ep));
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        logEvent({{"event", "handler_failed"}, {"path", req.path}, {"error", what}});
        reply(res, 500, {{"error", "the server failed to answer"}});
    });
    svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A body already there is a handler's own error message and must stay; only bare errors,
        // such as httplib's 404 for an unknown path, are filled in.
        if (!res.body.empty()) return;
        const char* what = res.status == 404   ? "no such thing here"
                           : res.status == 413 ? "the body is too long"
                           : res.status == 400 ? "bad request"
                                               : "refused";
        reply(res, res.status, {{"error", what}});
    });

    svr.Get("/health", guarded([this](const httplib::Request&, httplib::Response& res) {
                json j{{"status", "ok"}, {"build", options_.build}, {"database", store_.db().description()}};
                j["schema"] = store_.schemaVersion();
                j["workers"] = options_.workers;
                j["verifying"] = verifier_ ? verifier_->inFlight() : 0;
                reply(res, 200, j);
            }));

    // The daily gift's time check asks a time-zone service; this one answers with the server's own
    // clock, so a phone's clock cannot move the gift. UTC, in the fields such a service gives.
    svr.Get("/timezoneJSON", guarded([](const httplib::Request& req, httplib::Response& res) {
                const std::time_t now = std::time_t(unixNow());
                std::tm utc{};
                // gmtime_r fills the caller's own struct, where gmtime shares one between threads.
                // Years count from 1900 and months from 0, hence the additions: time 0 gives
                // "1970-01-01 00:00".
                gmtime_r(&now, &utc);
                json j{{"time", fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                                            utc.tm_hour, utc.tm_min)},
                       {"date", fmt::format("{:04}-{:02}-{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday)},
                       {"utc", fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", utc.tm_year + 1900, utc.tm_mon + 1,
                                           utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec)},
                       {"unix", std::int64_t(now)},
                       {"timezoneId", "UTC"},
                       {"gmtOffset", 0},
                       {"rawOffset", 0},
                       {"dstOffset", 0}};
                for (const char* axis : {"lat", "lng"}) {
                    if (!req.has_param(axis)) continue;
                    char* end = nullptr;
                    const std::string v = req.get_param_value(axis);
                    const double d = std::strtod(v.c_str(), &end);
                    // Refuses an empty value, trailing text such as "12abc", and the "nan" and
                    // "inf" that strtod itself accepts.
                    if (end == v.c_str() || *end != '\0' || !std::isfinite(d))
                        refuse(400, fmt::format("\"{}\" must be a number", axis));
                    j[axis] = d;
                }
                reply(res, 200, j);
            }));

    svr.Post("/api/accounts",
             guardedBody([this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                 const std::string body = readBody(req, reader, kSmallBody);
                 // A blank body is as good as {}; anything else must be an object without fields.
                 if (body.find_first_not_of(" \r\n\t") != std::string::npos) onlyFields(parseObject(body), {});
                 if (options_.accountsPerHourPerAddress > 0) {
                     // The end of the current clock hour: at 7300 seconds, (7300 / 3600 + 1) *
                     // 3600 = 10800.
                     const std::int64_t end = (unixNow() / 3600 + 1) * 3600;
                     if (store_.countEvent("new-accounts:" + address(req), end) > options_.accountsPerHourPerAddress) {
                         res.set_header("Retry-After", "3600");
                         refuse(429, "too many new accounts from this address");
                     }
                 }
                 // The lengths must fit the 32 hex digits of kIdPattern and the 64 that caller
                 // asks of a token. The plain token appears only in this reply; the store receives
                 // its hash, so it cannot be shown again.
                 const std::string id = randomHex(16), token = randomHex(32);
                 store_.createAccount(id, sha256Hex(token), unixNow());
                 tAccount = id;
                 reply(res, 201, {{"account", id}, {"token", token}, {"name", nullptr}});
             }));

    svr.Get(fmt::format("/api/accounts/{}", kIdPattern),
            guarded([caller](const httplib::Request& req, httplib::Response& res) {
                const Caller c = caller(req);
                reply(res, 200,
                      {{"account", c.account.id},
                       {"name", c.account.name ? json(*c.account.name) : json(nullptr)},
                       {"created_at", c.account.createdAt}});
            }));

    svr.Put(fmt::format("/api/accounts/{}/name", kIdPattern),
            guardedBody([this, caller, writeAllowed](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& reader) {
                // The token is checked before the body is read.
                const Caller c = caller(req);
                const nlohmann::json j = parseObject(readBody(req, reader, kSmallBody));
                onlyFields(j, {"name"});
                const auto n = j.find("name");
                // Null is refused here and an empty text by validName, so this route can change a
                // name but not remove it.
                if (n == j.end() || !n->is_string()) refuse(400, "\"name\" must be a text");
                const std::string name = n->get<std::string>();
                if (!validName(name))
                    refuse(400, "a name has 1 to 16 letters, digits, single spaces inside, '-', '_' or '.'");
                writeAllowed(c);
                store_.setName(c.account.id, name);
                reply(res, 200, {{"account", c.account.id}, {"name", name}});
            }));

    svr.Post(fmt::format("/api/accounts/{}/runs", kIdPattern),
             guardedBody([this, caller, writeAllowed](const httplib::Request& req, httplib::Response& res,
                                                      const httplib::ContentReader& reader) {
                 const Caller c = caller(req);
                 const nlohmann::json j = parseObject(readBody(req, reader, options_.maxRunBytes));
                 RunRecord run;
                 try {
                     run = RunRecord::fromJson(j, options_.runLimits);
                 } catch (const RunRecordError& e) {
                     // Made a refusal so that the sender learns what is wrong with the record.
                     refuse(400, e.what());
                 }
                 // Takes this server's own build and those listed in acceptBuilds.
                 if (run.build != options_.build && std::find(options_.acceptBuilds.begin(), options_.acceptBuilds.end(),
                                                              run.build) == options_.acceptBuilds.end())
                     refuse(422, fmt::format("build {} is not verified here (this server replays {})", run.build,
                                             options_.build));
                 writeAllowed(c);
                 Store::NewRun n;
                 n.account = c.account.id;
                 n.build = run.build;
                 // Keeps the record as written out again from its parsed form, not the bytes that
                 // were sent.
                 n.run = run.toJson().dump();
                 n.seed = run.seed;
                 n.claimDistance = run.claimDistance;
                 n.claimCoins = run.claimCoins;
                 n.frames = run.frames;
                 n.seconds = run.seconds;
                 const auto id = store_.submit(n, unixNow());
                 // A repeated seed is found only by the store, after writeAllowed, so such an
                 // attempt still uses up a write.
                 if (!id) refuse(409, "this account already sent a run of this seed");
                 // Comes after submit, so the run is already stored when the verifier is woken.
                 if (verifier_) verifier_->notify();
                 reply(res, 202, {{"submission", *id}, {"state", "queued"}});
             }));

    // At most 18 digits, so stoll cannot overflow a 64-bit number. The doubled braces are fmt's
    // escape for single ones.
    svr.Get(fmt::format("/api/accounts/{}/runs/([0-9]{{1,18}})", kIdPattern),
            guarded([this, caller](const httplib::Request& req, httplib::Response& res) {
                const Caller c = caller(req);
                const auto s = store_.submission(std::stoll(req.matches[2]));
                // Another account's submission gets the same answer as a missing one, so the reply
                // does not reveal that the number exists.
                if (!s || s->account != c.account.id) refuse(404, "no such submission of this account");
                reply(res, 200, submissionJson(*s));
            }));

    svr.Get("/api/boards/(all|week|today)", guarded([this](const httplib::Request& req, httplib::Response& res) {
                std::optional<std::string> account;
                if (req.has_param("account")) {
                    account = req.get_param_value("account");
                    if (!isHex(*account, 32)) refuse(400, "\"account\" must be an account id");
                }
                // Dereferenced without a test, so each name in the route's pattern must be one
                // that boardNamed knows.
                const Board b = *boardNamed(req.matches[1]);
                const BoardView v = store_.board(b, unixNow(), account);
                // Started as arrays so that an empty board gives [] and not null.
                json top = json::array(), around = json::array();
                for (const auto& e : v.top) top.push_back(entryJson(e));
                for (const auto& e : v.around) around.push_back(entryJson(e));
                reply(res, 200,
                      {{"board", boardName(b)},
                       {"period", v.period},
                       {"top", top},
                       {"player", v.self ? entryJson(*v.self) : json(nullptr)},
                       {"around", around}});
            }));

    svr.Get("/api/runs/([0-9]{1,18})", guarded([this](const httplib::Request& req, httplib::Response& res) {
                const std::int64_t id = std::stoll(req.matches[1]);
                const auto run = store_.rankedRun(id);
                const auto s = store_.submission(id);
                if (!run || !s) refuse(404, "no ranked run of that number is kept");
                const auto who = store_.account(s->account);
                // The stored run is text and is parsed here so that it appears as an object rather
                // than as a quoted string.
                reply(res, 200,
                      {{"submission", id},
                       {"account", s->account},
                       {"name", who && who->name ? json(*who->name) : json(nullptr)},
                       {"distance", s->distance.value_or(0)},
                       {"coins", s->coins.value_or(0)},
                       {"run", json::parse(*run)}});
            }));

    svr.Get("/api/stats", guarded([this](const httplib::Request&, httplib::Response& res) {
                // Started as an object so that having no counts gives {} and not null.
                json j = json::object();
                for (const auto& [k, v] : store_.counts()) j[k] = v;
                reply(res, 200, j);
            }));

    if (!options_.webDir.empty()) {
        const std::string root = options_.webDir;
        // Must be mounted last: httplib tries routes in the order they were added, and this
        // pattern also matches /health and /timezoneJSON. It leaves out /api/, so an unknown path
        // there gets the error handler's JSON instead of a file lookup.
        svr.Get("/(?!api/).*", guarded([root](const httplib::Request& req, httplib::Response& res) {
                    if (!servePage(root, req, res)) refuse(404, "no such file");
                }));
    }
}
