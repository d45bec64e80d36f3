// src/meta/ServerClient.h: the game's side of its server: the player's anonymous account, the runs
// sent for ranking (queued on disk until the server has them, each sent at most once), what became
// of them, the global boards and the download of a ranked run to watch.
//
// Everything goes through the engine layer's HttpRequest, one request at a time, advanced by poll()
// once a frame; nothing here waits. Without a server configured there is no client at all and the
// game makes no request.
//
// On disk, beside the store in the data directory: outbox/ holds one file per run not yet taken by
// the server, written whole (a temporary file, synced, renamed); server-runs.json the runs the
// server took and their verdicts so far. The account's id and secret token are saved keys of the
// game's store (enciphered as every value there); the token is never logged or shown.
#pragma once

#include "platform/services/Http.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SettingsStore;

class ServerClient {
public:
    struct Config {
        std::string url;      // the server's address, "http://host:port" (no trailing slash needed)
        std::string dataDir;  // where the outbox lives; empty: in memory only
        double timeoutSeconds = 10;
        double retrySeconds = 5;  // after a failed attempt, the first wait; it doubles up to 5 minutes
    };

    enum class Period { All, Week, Today };
    static constexpr int kPeriods = 3;
    static const char* periodName(Period p);  // "all", "week", "today"

    struct Entry {
        std::int64_t rank = 0;
        std::string account;
        std::string name;  // the player's display name; empty when they have none
        double distance = 0;
        std::int64_t submission = 0;  // the ranked run, to watch
    };
    struct Board {
        bool loaded = false;   // an answer has come
        bool loading = false;  // a request is out
        std::string error;     // the last request failed (the board shown is the last loaded)
        std::vector<Entry> top;
        std::optional<Entry> player;
        std::vector<Entry> around;
    };

    // A run the server took, and what it made of it.
    struct Sent {
        std::int64_t submission = 0;
        double distance = 0;
        std::string state;   // "queued", "running", "ranked", "rejected", or "refused" (not taken)
        std::string reason;  // why a run was not ranked
    };

    // A ranked run downloaded to watch: the verified run as the server keeps it, and whose it is.
    struct Watch {
        std::string runJson;
        std::string name;
        double distance = 0;
    };

    explicit ServerClient(Config config);
    ~ServerClient();
    ServerClient(const ServerClient&) = delete;
    ServerClient& operator=(const ServerClient&) = delete;

    // The client the game uses, or nullptr without a server configured.
    static ServerClient* current() { return current_; }
    static void makeCurrent(ServerClient* c) { current_ = c; }

    const Config& config() const { return config_; }
    // The server's daily-gift time check (its /timezoneJSON), answered with its own clock.
    std::string timeCheckBase() const { return config_.url; }

    // A finished run to rank: its JSON (the run format), saved to the outbox at once and sent as soon
    // as the server can be reached.
    void submit(const std::string& runJson, double distance);
    // Advances the request under way and starts the next one; called once a frame.
    void poll();
    // Called after a file of the data directory was written (the web page copies them out then).
    std::function<void()> onFilesChanged;

    // The account's id, once the server has made one (never the token).
    const std::string& account() const { return account_; }
    int queued() const { return static_cast<int>(outbox_.size()); }
    // A request is out, or runs wait to be sent and may be tried now (not after a failure's wait).
    bool busy() const { return job_ != nullptr || (!outbox_.empty() && now() >= retryAt_); }
    const std::vector<Sent>& sent() const { return sent_; }
    // The latest of the sent runs the server refused or rejected, if it is among the last few.
    std::optional<Sent> lastRefused() const;

    // Boards: asks for a fresh copy (at most one request per board at a time).
    void refreshBoard(Period p);
    const Board& board(Period p) const { return boards_[static_cast<int>(p)]; }

    // Downloading a ranked run to watch: one at a time; the newest asked for wins.
    void fetchRun(std::int64_t submission);
    bool fetchingRun() const { return wantRun_ != 0; }
    const std::string& fetchError() const { return fetchError_; }
    // The downloaded run, handed over once; and why it could not be shown, when it could not.
    std::optional<Watch> takeWatch();
    void noteWatchError(const std::string& why) { fetchError_ = why; }

    // Where the account is kept: saved keys of this store (the player's own, even while another is
    // current).
    static constexpr const char* kAccountKey = "ServerAccount";
    static constexpr const char* kTokenKey = "ServerToken";

private:
    struct Job;
    struct QueuedRun {
        std::string file;  // its path in the outbox ("" in memory)
        std::string json;
        double distance = 0;
    };
    void loadOutbox();
    void loadSent();
    void saveSent();
    void loadAccount();
    void saveAccount();
    void forgetAccount();
    void startNext();
    void finish(Job& job);
    void failed(const std::string& why);
    std::shared_ptr<HttpRequest> request(const std::string& method, const std::string& path, const std::string& body,
                                         bool authorised, std::size_t maxAnswer = HttpRequest::kMaxAnswer);
    void dropFirstQueued();
    double now() const;

    Config config_;
    SettingsStore* store_ = nullptr;  // the player's store at creation
    std::string account_, token_;
    std::deque<QueuedRun> outbox_;
    std::vector<Sent> sent_;
    Board boards_[kPeriods];
    bool boardWanted_[kPeriods] = {false, false, false};
    std::int64_t wantRun_ = 0;
    std::string fetchError_;
    std::optional<Watch> watch_;
    std::unique_ptr<Job> job_;
    double retryAt_ = 0;    // no new attempt of a failed kind before this (seconds of now())
    double retryWait_ = 0;  // the wait after the next failure
    double nextStatusAt_ = 0;
    long long fileCounter_ = 0;
    static inline ServerClient* current_ = nullptr;
};
