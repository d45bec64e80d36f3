/*
 * Sets up the server program's command line, checks one run by hand and runs the server until a
 * stop signal. runServe goes in a fixed order: block signals, check options, lock the data folder,
 * open and migrate the database, build the verifier and the API, bind the port, and only then
 * start the threads. The calling thread then stays in the HTTP server; a second waits for signals
 * and a third tidies the database. Stopping runs the other way: requests first, then
 * verifications, then the helper threads, and the folder's lock last.
 */
#include "server/Serve.h"

#include "app/BuildId.h"
#include "app/RunReplay.h"
#include "app/Session.h"
#include "platform/core/Log.h"
#include "server/Api.h"
#include "server/Secrets.h"
#include "server/ServerLog.h"
#include "server/Verifier.h"

#include <fmt/format.h>
#include <httplib.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// A variable set to empty text counts as unset. With neither set, the folder is relative to the
// working directory.
std::string defaultServerDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/lanerun-server";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/lanerun-server";
    return "lanerun-server-data";
}

// The workers run this very binary: /proc/self/exe still names it after a new build or an upgrade
// replaced the file, where the file's path would start another build's code.
std::string selfProgram(const char* argv0) {
    std::error_code ec;
    // The error_code form reports a failure as false instead of throwing, so a system without
    // /proc falls back to argv[0].
    if (fs::exists("/proc/self/exe", ec)) return "/proc/self/exe";
    return argv0;
}

std::string hostName() {
    // The buffer starts zeroed and its last byte is never offered, so even a name cut short ends
    // in a zero.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) != 0) return "host";
    return buf;
}

}  // namespace

// Options are bound to the fields of `o`, which must outlive the parse; one not given leaves its
// field as it was. The checks refuse a bad value during parsing, before runServe sees it.
void addServeOptions(CLI::App& cmd, ServeOptions& o) {
    cmd.add_option("--listen", o.listen, "Address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)");
    cmd.add_option("--port", o.port, "Port (default 8090; 0: any free port)")->check(CLI::Range(0, 65535));
    cmd.add_option("--port-file", o.portFile, "Write the port here once listening");
    cmd.add_option(
        "--data-dir", o.dataDir,
        "Folder of the SQLite database (default: $XDG_DATA_HOME/lanerun-server or ~/.local/share/lanerun-server)");
    cmd.add_option("--database", o.database,
                   "postgresql://USER@HOST:PORT/DB: use PostgreSQL, shared by any number of server processes");
    cmd.add_option("--web", o.webDir, "Serve this built web page (scripts/build-web's build-web/page)");
    cmd.add_option("--config", o.configFile, "The game's settings file for the replays (default: beside the binary)");
    // The range keeps negative numbers off the command line; in runServe a negative count stands
    // for one worker per core.
    cmd.add_option("--workers", o.workers,
                   "Verification worker processes (default: one per core; 0: none, this process only takes requests)")
        ->check(CLI::Range(0, 256));
    cmd.add_option("--threads", o.threads, "Request threads (default 16)")->check(CLI::Range(1, 1024));
    cmd.add_option("--accept-build", o.acceptBuilds,
                   "Also take runs of this build, which another server process on the database verifies (repeatable)");
    cmd.add_option("--lease-seconds", o.leaseSeconds,
                   "A verification not finished in this time (its process died) is taken up again (default 60)")
        ->check(CLI::Range(1, 3600));
    cmd.add_option("--grace-seconds", o.graceSeconds,
                   "On stopping, wait this long for verifications in flight before putting them back (default 20)")
        ->check(CLI::Range(0, 3600));
    cmd.add_option("--rate-address", o.requestsPerMinutePerAddress,
                   "Requests a minute from one address, per process (default 1200; 0: no limit)")
        ->check(CLI::NonNegativeNumber);
    cmd.add_option("--rate-account", o.writesPerMinutePerAccount,
                   "Submissions and name changes a minute per account (default 30; 0: no limit)")
        ->check(CLI::NonNegativeNumber);
    cmd.add_option("--rate-new-accounts", o.accountsPerHourPerAddress,
                   "New accounts an hour from one address (default 20; 0: no limit)")
        ->check(CLI::NonNegativeNumber);
    cmd.add_flag("--trust-forwarded-for", o.trustForwardedFor,
                 "Take the client's address from X-Forwarded-For (only behind a proxy that sets it)");
    cmd.add_option("--tidy-minutes", o.tidyMinutes, "Drop past days' and weeks' boards and unneeded runs this often")
        ->check(CLI::Range(1, 10080));
}

int printVersion() {
    std::printf("%s\n", buildId());
    return 0;
}

// Exit status: 0 for a ranked run, 1 for one replayed but not ranked, 2 for a missing argument or
// a SessionError. The verdict goes to stdout as one line of JSON and messages go to stderr, so a
// script can read the output directly.
int runVerify(const VerifyOptions& o) {
    if (o.worker) return runVerifyWorker(o.configFile);
    if (o.runFile.empty()) {
        std::fprintf(stderr, "lanerun-server verify: give a RUN file, or --worker\n");
        return 2;
    }
    try {
        Log::verbose = false;
        auto run = std::make_shared<const RunRecord>(readRunFile(o.runFile));
        // Another build's run is only warned about, since replaying it by hand can still be
        // useful; the verdict comes from this build's code.
        if (run->build != buildId())
            std::fprintf(stderr, "lanerun-server verify: the run names build %s, this is %s: replaying it anyway\n",
                         run->build.c_str(), buildId());
        const Verdict v = verifyRun(run, o.configFile);
        // ordered_json keeps the keys in the order written here.
        nlohmann::ordered_json j{{"ranked", v.ranked},
                                 {"reason", v.reason},
                                 {"claim", {{"distance", run->claimDistance}, {"coins", run->claimCoins}}},
                                 {"replay",
                                  {{"distance", v.replay.distance},
                                   {"coins", v.replay.coins},
                                   {"frames", v.replay.frames},
                                   {"seconds", roundedDistance(v.replay.seconds)},
                                   {"game_over", v.replay.gameOver},
                                   {"left_run", v.replay.leftRun},
                                   {"revives", v.replay.revives}}}};
        std::cout << j.dump() << std::endl;
        return v.ranked ? 0 : 1;
    } catch (const SessionError& e) {
        std::fprintf(stderr, "lanerun-server verify: %s\n", e.what());
        return 2;
    }
}

int runServe(const ServeOptions& o, const char* argv0) {
    // Stop requests reach the thread that waits for them, not whichever thread the kernel picks: set
    // before any thread starts, so that every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a socket or pipe whose other end has closed would kill the whole
    // process; now the write fails with an error.
    signal(SIGPIPE, SIG_IGN);

    // hardware_concurrency may return 0 when it can't tell, hence at least one.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = o.workers >= 0 ? o.workers : cores;
    const bool pg = o.database.starts_with("postgresql://") || o.database.starts_with("postgres://");
    // Database::open would take any other text for a SQLite file path and create a file there,
    // outside the locked folder.
    if (!o.database.empty() && !pg) {
        std::fprintf(stderr, "lanerun-server: --database takes a postgresql:// address (SQLite lives in --data-dir)\n");
        return 2;
    }
    if (!o.webDir.empty() && !fs::is_directory(o.webDir)) {
        std::fprintf(stderr, "lanerun-server: --web %s: not a folder\n", o.webDir.c_str());
        return 2;
    }

    // SQLite: one server process owns the data dir, so the jobs marked running are no one's now.
    int lockFd = -1;
    // Replaced below by the file in the data folder when no PostgreSQL address is given.
    std::string where = o.database;
    if (!pg) {
        const std::string dir = o.dataDir.empty() ? defaultServerDir() : o.dataDir;
        std::error_code ec;
        // Errors from these two calls are not looked at here: a folder that is missing or can't be
        // written shows when the lock file is opened.
        fs::create_directories(dir, ec);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        // The kernel drops the lock when the process ends, however it ends, so a lock file left
        // behind blocks no one. O_CLOEXEC keeps the descriptor out of programs started from here,
        // which could otherwise hold the lock after this process is gone.
        lockFd = open((dir + "/server.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0 || flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            std::fprintf(stderr, "lanerun-server: %s is in use by another server (or cannot be written)\n", dir.c_str());
            return 1;
        }
        where = dir + "/server.sqlite3";
    }

    std::unique_ptr<Store> store;
    try {
        // The pool's upper limit: 16 request threads and 8 workers give 28 connections. They open
        // as needed, but with PostgreSQL each server process may use that many of the database's
        // own limit.
        store = std::make_unique<Store>(Database::open(where, o.threads + workers + 4));
        store->migrate();
        // Only with SQLite: on a shared PostgreSQL database, jobs marked running may belong to
        // another live server.
        if (!pg) {
            if (const auto n = store->requeueAll(); n > 0)
                logEvent({{"event", "requeued"}, {"count", n}, {"why", "restart"}});
        }
    } catch (const SqlError& e) {
        std::fprintf(stderr, "lanerun-server: the database: %s\n", e.what());
        return 1;
    }

    // Names this process among those sharing the database. Process numbers repeat after a restart
    // or on another machine, so eight random hex digits are added, as in host:4242:9f03ab17.
    const std::string owner = fmt::format("{}:{}:{}", hostName(), getpid(), randomHex(4));
    VerifierOptions vo;
    vo.workers = workers;
    vo.program = selfProgram(argv0);
    vo.configFile = o.configFile;
    vo.build = buildId();
    vo.leaseSeconds = o.leaseSeconds;
    // Declared after the store and before the API, which keeps a pointer to it, so that each is
    // destroyed before what it uses.
    Verifier verifier(*store, vo, owner);

    ApiOptions ao;
    ao.build = buildId();
    ao.acceptBuilds = o.acceptBuilds;
    ao.webDir = o.webDir;
    ao.requestsPerMinutePerAddress = o.requestsPerMinutePerAddress;
    ao.writesPerMinutePerAccount = o.writesPerMinutePerAccount;
    ao.accountsPerHourPerAddress = o.accountsPerHourPerAddress;
    ao.trustForwardedFor = o.trustForwardedFor;
    ao.workers = workers;
    Api api(*store, &verifier, ao);

    httplib::Server svr;
    const int threads = o.threads;
    // httplib takes ownership of the pool returned here and deletes it.
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // Holds for every route, not just submitted runs; the default of 16u << 20 is 16777216 bytes.
    svr.set_payload_max_length(ao.maxRunBytes);
    svr.set_read_timeout(30, 0);
    svr.set_write_timeout(30, 0);
    // A connection kept open occupies a request thread while it idles, so both the idle time and
    // the number of requests on one connection are bounded.
    svr.set_keep_alive_timeout(30);
    svr.set_keep_alive_max_count(1000);
    svr.set_tcp_nodelay(true);  // answers are small: no waiting for an acknowledgement before the last bytes
    api.mount(svr);

    int port = o.port;
    // Binding comes before any thread starts here, so a port already taken can simply return. Port
    // 0 is replaced by the one the system chose, which the port file and the log then give.
    if (port == 0) port = svr.bind_to_any_port(o.listen);
    else if (!svr.bind_to_port(o.listen, port)) port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "lanerun-server: cannot listen on %s:%d\n", o.listen.c_str(), o.port);
        return 1;
    }
    if (!o.portFile.empty()) {
        // Written in full under another name and then renamed, so a script waiting for the file
        // never reads it half written. The temporary stream closes at the end of its statement,
        // before the rename.
        const std::string tmp = o.portFile + ".tmp";
        std::ofstream(tmp) << port << "\n";
        fs::rename(tmp, o.portFile);
    }

    verifier.start();

    // Tidying: past boards, runs no board keeps, old rate counters.
    std::mutex tidyMutex;
    std::condition_variable tidyWake;
    bool stopping = false;
    std::thread tidy([&] {
        std::unique_lock lock(tidyMutex);
        // Returns false when the interval has passed and true once `stopping` is set, so the first
        // tidying comes a full interval after the start.
        while (!tidyWake.wait_for(lock, std::chrono::minutes(o.tidyMinutes), [&] { return stopping; })) {
            // Released while the database works, so that the stopping code can set its flag
            // without waiting for the tidying.
            lock.unlock();
            try {
                store->tidy(unixNow());
            } catch (const SqlError& e) {
                // A failed round is only logged; the next interval tries again.
                logEvent({{"event", "tidy_failed"}, {"error", e.what()}});
            }
            lock.lock();
        }
    });

    // Ends the signal thread when listening stops without a signal; otherwise joining it would
    // wait for one that may never come.
    std::atomic<bool> served{false};
    std::thread signals([&] {
        const timespec tick{0, 200'000'000};
        while (!served) {
            // Wakes every 200 ms to look at `served`; a timeout returns a negative number and goes
            // round again.
            const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
            if (sig < 0) continue;
            logEvent({{"event", "stopping"}, {"signal", sig == SIGINT ? "SIGINT" : "SIGTERM"}});
            // Makes listen_after_bind below return. This thread then ends, and since the signals
            // stay blocked, a second SIGINT or SIGTERM doesn't cut the grace period short.
            svr.stop();
            return;
        }
    });

    logEvent({{"event", "listening"},
              {"address", o.listen},
              {"port", port},
              {"build", buildId()},
              {"database", store->db().description()},
              {"schema", store->schemaVersion()},
              {"workers", workers},
              {"web", o.webDir}});
    // Blocks until the server is stopped; false means that listening failed.
    const bool listened = svr.listen_after_bind();
    served = true;

    // Requests are answered; now the verifications in flight finish, or go back to the queue.
    verifier.stop(std::chrono::seconds(o.graceSeconds));
    {
        std::lock_guard lock(tidyMutex);
        // Set under the mutex: otherwise the tidying thread could check the flag, miss the wake-up
        // and sleep for another whole interval.
        stopping = true;
    }
    tidyWake.notify_all();
    // Waits for a tidying under way, which still uses the store.
    tidy.join();
    signals.join();
    logEvent({{"event", "stopped"}, {"verified", verifier.done()}});
    // Gives up the data folder only after the verifier and the tidying have been stopped, as the
    // next server to lock it requeues the jobs marked running. With PostgreSQL there is no lock to
    // close.
    if (lockFd >= 0) close(lockFd);
    return listened ? 0 : 1;
}
