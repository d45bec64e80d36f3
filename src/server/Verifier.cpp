/*
 * Takes jobs from the Store's queue and has them replayed in child processes, so a replay that
 * crashes or hangs does not take the server with it. Each slot thread owns one Worker and loops:
 * claim a job, write it to the child as a JSON line, wait for the answering line, then record the
 * verdict or put the job back. runVerifyWorker is the child's end of the same pipes. stop gives
 * running replays a grace period, joins the threads and then requeues what this owner still holds.
 */
#include "server/Verifier.h"

#include "app/PointerScript.h"
#include "app/RunReplay.h"
#include "platform/core/Log.h"
#include "server/ServerLog.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

extern char** environ;

namespace {

// Monotonic, so a change of the system clock does not shorten or stretch a timeout. Leases use
// unixNow instead, because processes compare them through the database.
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A pipe may take just part of the data, hence the loop. After false an unknown part may have been
// written, so the caller ends the worker and does not reuse the pipe.
bool writeAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        const ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += size_t(n);
    }
    return true;
}

}  // namespace

// One worker process and the pipes to it.
struct Verifier::Worker {
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;
    std::string buffered;  // what was read past the last line

    ~Worker() { end(); }

    bool alive() const { return pid > 0; }

    // O_CLOEXEC keeps these pipe ends out of workers that other slots spawn: a copy held there
    // would keep the pipe open after this side closed it. The duplicates on 0 and 1 do not carry
    // the flag and stay open in the child.
    bool start(const VerifierOptions& o) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return false;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return false;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::vector<std::string> args{o.program, "verify", "--worker"};
        if (!o.configFile.empty()) {
            args.push_back("--config");
            args.push_back(o.configFile);
        }
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change until the spawn is
        // done.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, o.program.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The child's ends are closed here, or reading from a dead worker would never report end
        // of file.
        close(in[0]);
        close(out[1]);
        if (rc != 0) {
            close(in[1]);
            close(out[0]);
            pid = -1;
            // posix_spawn returns its error code and does not set errno.
            logEvent({{"event", "worker_failed"}, {"error", std::strerror(rc)}});
            return false;
        }
        toChild = in[1];
        fromChild = out[0];
        buffered.clear();
        return true;
    }

    // The worker ignores SIGTERM, so only SIGKILL ends it at once; waitpid then collects it, so no
    // zombie stays. The fields go back to -1, which makes a second call do nothing and lets start
    // be used again.
    void end() {
        if (toChild >= 0) close(toChild);
        if (fromChild >= 0) close(fromChild);
        toChild = fromChild = -1;
        if (pid > 0) {
            kill(pid, SIGKILL);
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        }
        pid = -1;
    }

    // The next line from the worker, waiting until `deadlineMs` (steady clock) at most; `gone` when the
    // worker ended or its pipe broke.
    enum class Read { Line, Timeout, Gone };
    // deadlineMs is asked again on each round, since a stop can bring the deadline forward during
    // the wait. A complete line already in the buffer is returned even when the deadline has
    // passed.
    Read readLine(std::string& line, const std::function<std::int64_t()>& deadlineMs) {
        while (true) {
            const size_t nl = buffered.find('\n');
            if (nl != std::string::npos) {
                line = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                return Read::Line;
            }
            const std::int64_t left = deadlineMs() - steadyMs();
            if (left <= 0) return Read::Timeout;
            pollfd p{fromChild, POLLIN, 0};
            // Waits 200 ms at most, so a changed deadline is noticed soon.
            const int r = poll(&p, 1, int(std::min<std::int64_t>(left, 200)));
            if (r < 0 && errno != EINTR) return Read::Gone;
            if (r <= 0) continue;
            char buf[65536];
            const ssize_t n = ::read(fromChild, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Read::Gone;
            buffered.append(buf, size_t(n));
        }
    }
};

Verifier::Verifier(Store& store, VerifierOptions options, std::string owner)
    : store_(store), options_(std::move(options)), owner_(std::move(owner)) {}

Verifier::~Verifier() { stop(std::chrono::milliseconds(0)); }

// Ignoring SIGPIPE applies to the whole process, not just to these threads.
void Verifier::start() {
    // A worker that ends closes its pipe: writing to it must fail, not kill the server.
    signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < options_.workers; ++i) threads_.emplace_back([this, i] { slot(i); });
}

// A counter and not a flag: each slot compares it with the value it saw last, so a call that comes
// between a slot's empty claim and its wait still wakes it.
void Verifier::notify() {
    {
        std::lock_guard lock(mutex_);
        ++notified_;
    }
    wake_.notify_one();
}

void Verifier::stop(std::chrono::milliseconds grace) {
    // Makes a second stop, such as the destructor's after an explicit one, do nothing.
    if (threads_.empty()) return;
    // Set before stopping_, because runJob reads this deadline as soon as it sees stopping_.
    stopDeadlineMs_ = steadyMs() + grace.count();
    stopping_ = true;
    wake_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
    // Anything still marked as ours (a verdict that could not be written) goes back to the queue.
    try {
        store_.requeue(owner_);
    } catch (const SqlError& e) {
        logEvent({{"event", "requeue_failed"}, {"error", e.what()}});
    }
}

void Verifier::slot(int index) {
    Worker worker;
    std::uint64_t seen = 0;
    while (!stopping_) {
        std::optional<Job> job;
        try {
            const std::int64_t now = unixNow();
            // The lease is set once and not extended during the replay; when it has run out,
            // another process may claim the job.
            job = store_.claim(owner_, {options_.build}, now, now + options_.leaseSeconds);
        } catch (const SqlError& e) {
            logEvent({{"event", "claim_failed"}, {"slot", index}, {"error", e.what()}});
        }
        // A failed claim ends up here too, so while the database is away the slot tries again
        // after the idle wait and does not spin.
        if (!job) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(options_.idlePollMs),
                           [&] { return stopping_ || notified_ != seen; });
            seen = notified_;
            continue;
        }
        ++inFlight_;
        const bool finished = runJob(worker, *job);
        --inFlight_;
        if (finished) ++done_;
    }
}

// Verifies one job; false when it went back to the queue instead.
bool Verifier::runJob(Worker& w, const Job& job) {
    const std::int64_t started = steadyMs();
    auto finish = [&](const Store::Outcome& o, const nlohmann::ordered_json& extra) {
        try {
            const bool mine = store_.finish(job.id, owner_, o, unixNow());
            nlohmann::ordered_json line{{"event", "verified"},
                                        {"submission", job.id},
                                        {"verdict", o.ranked ? "ranked" : "rejected"},
                                        {"reason", o.reason},
                                        {"ms", steadyMs() - started}};
            for (auto& [k, v] : extra.items()) line[k] = v;
            if (!mine) line["event"] = "verified_elsewhere";  // our lease ran out and another took it
            logEvent(line);
            return true;
        } catch (const SqlError& e) {
            logEvent({{"event", "finish_failed"}, {"submission", job.id}, {"error", e.what()}});
            return false;
        }
    };
    // Returns false in every case, so runJob can return its result directly.
    auto requeue = [&](const char* why, bool tried = true) {
        logEvent({{"event", "requeued"}, {"submission", job.id}, {"why", why}});
        try {
            store_.requeue(owner_, job.id, tried);
        } catch (const SqlError& e) {
            logEvent({{"event", "requeue_failed"}, {"submission", job.id}, {"error", e.what()}});
        }
        return false;
    };

    // attempts includes the present claim: with a limit of 3, the fourth claim rejects the run
    // without replaying it. This keeps a run that brings down its workers from going round
    // forever.
    if (job.attempts > options_.maxAttempts) return finish({false, "replay", 0, 0}, {{"why", "worker ended every try"}});
    if (job.run.empty()) return finish({false, "replay", 0, 0}, {{"why", "no run"}});

    if (!w.alive() && !w.start(options_)) {
        // Not the run's fault: back in the queue, and this slot waits before it tries again.
        requeue("no worker", false);
        std::unique_lock lock(mutex_);
        // Waits for the stop only, so new submissions do not cut the pause short.
        wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_.load(); });
        return false;
    }
    // The run was stored as one line of JSON by the server itself.
    if (!writeAll(w.toChild, fmt::format("{{\"id\":{},\"run\":{}}}\n", job.id, job.run))) {
        w.end();
        return requeue("worker gone");
    }
    const std::int64_t timeoutAt = started + std::int64_t(options_.jobTimeoutSeconds) * 1000;
    std::string line;
    const auto r = w.readLine(line, [&] {
        const std::int64_t stopAt = stopping_ ? stopDeadlineMs_.load() : timeoutAt;
        return std::min(timeoutAt, stopAt);
    });
    if (r == Worker::Read::Gone) {
        w.end();
        return requeue("worker ended");
    }
    if (r == Worker::Read::Timeout) {
        // The worker has to go even though it may still be computing: its late answer would
        // otherwise be read as the answer to the next job.
        w.end();
        // Cut short by the stop and not by its own limit, so the run is not blamed and the try is
        // given back.
        if (stopping_ && steadyMs() < timeoutAt) return requeue("stopping", false);
        return finish({false, "replay", 0, 0}, {{"why", "timeout"}});
    }
    const auto j = nlohmann::json::parse(line, nullptr, false);
    // The id shows that the answer belongs to this job. After a mismatch the pipe is out of step,
    // so the worker is replaced.
    if (j.is_discarded() || !j.is_object() || j.value("id", std::int64_t(-1)) != job.id) {
        w.end();
        return requeue("worker answered nonsense");
    }
    Store::Outcome o;
    // The defaults lean towards rejection: an answer without "ranked" counts as rejected, with the
    // reason "replay".
    o.ranked = j.value("ranked", false);
    o.reason = j.value("reason", std::string("replay"));
    o.distance = j.value("distance", 0.0);
    o.coins = j.value("coins", 0);
    nlohmann::ordered_json extra{{"replay_ms", j.value("cpu_ms", 0.0)}, {"frames", j.value("frames", 0)}};
    if (j.contains("error")) extra["why"] = j["error"];
    return finish(o, extra);
}

// ---- the worker process ----

int runVerifyWorker(const std::string& configFile) {
    // The server decides when a worker ends (it closes the pipe, or kills it): a Ctrl-C meant for
    // the server must not end the replay it is waiting for.
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    // Linux kills this process when the thread that spawned it ends, so a server that crashes
    // leaves no replay running.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Log::verbose = false;
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        nlohmann::ordered_json out;
        // With no usable id the answer carries -1, which runJob treats as nonsense.
        out["id"] = j.is_object() ? j.value("id", std::int64_t(-1)) : -1;
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        // An exception becomes a rejected answer, so one bad run does not end the worker.
        try {
            if (j.is_discarded() || !j.is_object() || !j.contains("run")) throw RunRecordError("not a job");
            auto run = std::make_shared<const RunRecord>(RunRecord::fromJson(j["run"]));
            const Verdict v = verifyRun(run, configFile);
            out["ranked"] = v.ranked;
            out["reason"] = v.reason;
            out["distance"] = v.replay.distance;
            out["coins"] = v.replay.coins;
            out["frames"] = v.replay.frames;
            out["seconds"] = v.replay.seconds;
            out["game_over"] = v.replay.gameOver;
        } catch (const std::exception& e) {
            out["ranked"] = false;
            out["reason"] = "replay";
            out["error"] = e.what();
        }
        getrusage(RUSAGE_SELF, &after);
        auto ms = [](const rusage& u) {
            return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
        };
        // User and system time together, rounded to the microsecond: 12.3456789 becomes 12.346.
        out["cpu_ms"] = std::round((ms(after) - ms(before)) * 1000) / 1000;
        // Without the flush the answer would sit in the buffer while the server waits for it.
        std::cout << out.dump() << '\n' << std::flush;
    }
    // Reached when the server closes its end of the pipe.
    return 0;
}
