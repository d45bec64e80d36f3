// src/server/Store.h: what the server keeps, on a Database: accounts, submitted runs (which are also
// the verification queue), the boards and the rate-limit counters; and the schema's migrations.
//
// Nothing here lives only in a process: any number of server processes on one PostgreSQL database
// share all of it. Times are whole seconds since the epoch (UTC), given by the caller.
#pragma once

#include "server/Database.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum class Board { AllTime, Week, Today };
const char* boardName(Board b);
std::optional<Board> boardNamed(const std::string& name);
// The period key of a board at a time: "all", "w2026-W45" (ISO week, UTC), "d2026-11-05" (UTC).
std::string periodOf(Board b, std::int64_t unixSeconds);

struct Account {
    std::string id;
    std::optional<std::string> name;
    std::int64_t createdAt = 0;
};

struct Submission {
    std::int64_t id = 0;
    std::string account;
    std::uint32_t seed = 0;
    std::string build;
    double claimDistance = 0;
    std::int32_t claimCoins = 0;
    std::string state;  // queued, running, ranked, rejected
    std::optional<std::string> reason;
    std::optional<double> distance;
    std::optional<std::int32_t> coins;
    std::int64_t submittedAt = 0;
    std::optional<std::int64_t> verifiedAt;
};

// A job taken from the queue.
struct Job {
    std::int64_t id = 0;
    std::string run;  // the run's JSON
    int attempts = 0;
};

struct BoardEntry {
    std::int64_t rank = 0;
    std::string account;
    std::optional<std::string> name;
    double distance = 0;
    std::int32_t coins = 0;
    std::int64_t submission = 0;
    std::int64_t at = 0;
};

struct BoardView {
    std::string period;
    std::vector<BoardEntry> top;     // the first 100
    std::optional<BoardEntry> self;  // the player's own entry, when asked for and present
    std::vector<BoardEntry> around;  // up to ten entries around the player's, by rank
};

class Store {
public:
    explicit Store(std::unique_ptr<Database> db);
    Database& db() { return *db_; }

    // Brings the schema up to date, in one transaction (concurrent starts wait for each other).
    void migrate();
    int schemaVersion();

    void createAccount(const std::string& id, const std::string& tokenHash, std::int64_t now);
    // The account a token hash belongs to.
    std::optional<Account> accountByToken(const std::string& tokenHash);
    std::optional<Account> account(const std::string& id);
    void setName(const std::string& id, const std::string& name);

    // A new submission, queued. False when the account already sent a run of this seed.
    struct NewRun {
        std::string account, build, run;
        std::uint32_t seed = 0;
        double claimDistance = 0;
        std::int32_t claimCoins = 0;
        long long frames = 0;
        double seconds = 0;
    };
    std::optional<std::int64_t> submit(const NewRun& run, std::int64_t now);
    std::optional<Submission> submission(std::int64_t id);

    // The queue: the oldest queued job of one of `builds`, or one whose lease ran out (its owner died),
    // taken for `owner` until `leaseUntil`. PostgreSQL skips rows other processes are taking.
    std::optional<Job> claim(const std::string& owner, const std::vector<std::string>& builds, std::int64_t now,
                             std::int64_t leaseUntil);
    // Records a verdict of a job this owner holds; a ranked run enters the boards of its submission
    // time. False when the job is no longer this owner's (its lease ran out and another took it).
    struct Outcome {
        bool ranked = false;
        std::string reason;
        double distance = 0;
        std::int32_t coins = 0;
    };
    bool finish(std::int64_t id, const std::string& owner, const Outcome& outcome, std::int64_t now);
    // Puts this owner's jobs back in the queue (a shutdown, a worker that died).
    // `tried`: the job's replay was under way (a worker ended under it), so it counts as one of its tries.
    std::int64_t requeue(const std::string& owner, std::optional<std::int64_t> id = std::nullopt, bool tried = true);
    // Puts every running job back (SQLite only: one process owns the file, so none is still running).
    std::int64_t requeueAll();

    BoardView board(Board b, std::int64_t now, const std::optional<std::string>& account);
    // The run of a submission, for watching: only a ranked one whose run is kept.
    std::optional<std::string> rankedRun(std::int64_t id);

    // Counts submissions by state, and rejected ones by reason.
    std::map<std::string, std::int64_t> counts();

    // One more event under `key` in the window that ends at `windowEnd` (seconds); the count so far in
    // that window. A new window starts the count again.
    std::int64_t countEvent(const std::string& key, std::int64_t windowEnd);

    // Drops boards of past days and weeks, runs no board holds, and old rate counters.
    void tidy(std::int64_t now);

private:
    std::unique_ptr<Database> db_;
};
