// src/server/Verifier.h: the pool that verifies submitted runs by replaying them.
//
// The game's state is class-wide, so a process replays one run at a time: each of the pool's slots
// keeps a long-lived worker process (`lanerun-server verify --worker`) and a thread that takes the
// oldest queued job from the database, hands the run to its worker on a pipe, and records the verdict.
// Request threads never replay. The queue is the database's: with PostgreSQL every process's slots
// take from one table (skipping rows others hold), so more processes verify more. A job carries a
// lease: one whose process died is taken again once the lease runs out, and stopping puts the jobs in
// flight back in the queue after a grace period.
#pragma once

#include "server/Store.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct VerifierOptions {
    int workers = 1;
    std::string program;     // the worker's program: this server's own binary
    std::string configFile;  // handed to the workers (--config)
    std::string build;       // the build this process replays
    int leaseSeconds = 60;
    int jobTimeoutSeconds = 120;  // a replay still running then is ended and the run rejected
    int maxAttempts = 3;          // a run whose replay killed its worker this often is rejected
    int idlePollMs = 200;         // how often an idle slot looks for jobs other processes queued
};

class Verifier {
public:
    Verifier(Store& store, VerifierOptions options, std::string owner);
    ~Verifier();
    Verifier(const Verifier&) = delete;
    Verifier& operator=(const Verifier&) = delete;

    void start();
    // A job was queued here: an idle slot looks now.
    void notify();
    // Takes no new jobs; waits up to `grace` for those in flight, then ends the workers and puts
    // what they still held back in the queue.
    void stop(std::chrono::milliseconds grace);

    int inFlight() const { return inFlight_.load(); }
    std::int64_t done() const { return done_.load(); }

private:
    struct Worker;
    void slot(int index);
    bool runJob(Worker& w, const Job& job);

    Store& store_;
    VerifierOptions options_;
    std::string owner_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t notified_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::int64_t> stopDeadlineMs_{0};  // steady-clock milliseconds; 0 while running
    std::atomic<int> inFlight_{0};
    std::atomic<std::int64_t> done_{0};
};

// The worker's side: reads jobs from stdin, one JSON line each ({"id": N, "run": {...}}), and writes
// one verdict line each to stdout. Returns at the end of its input.
int runVerifyWorker(const std::string& configFile);
