// lanerun-load: a bounded open-loop load on one GET address of a server on this machine, for the
// server's measurements (scripts/server-measure). Requests leave on a fixed schedule (RATE a second,
// spread over the connections) for at most SECONDS and at most MAX requests; each latency counts from
// when its request was due, so a slow answer also delays the ones queued behind it. Prints one JSON
// line: counts, the rate achieved and latency percentiles in milliseconds.
#include <fmt/format.h>
#include <httplib.h>
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

// Runs one thread per connection, all drawing request numbers from a shared counter, and joins
// them before touching the merged latencies. Returns 0 when no request failed, 1 when some did and
// 2 for a refused host; for --help or a bad option CLI11_PARSE returns its own code.
int run(int argc, char** argv) {
    CLI::App app{"Bounded open-loop GET load on a loopback server"};
    std::string host = "127.0.0.1", path = "/health";
    int port = 0, connections = 8;
    double rate = 1000, seconds = 10;
    long long maxRequests = 100000;
    app.add_option("--host", host, "Server address (loopback only)");
    app.add_option("--port", port, "Server port")->required();
    app.add_option("--path", path, "Address to GET");
    app.add_option("--rate", rate, "Requests a second")->check(CLI::Range(1.0, 100000.0));
    app.add_option("--seconds", seconds, "How long at most")->check(CLI::Range(0.1, 600.0));
    app.add_option("--max-requests", maxRequests, "How many at most")->check(CLI::Range(1LL, 10000000LL));
    app.add_option("--connections", connections, "Keep-alive connections")->check(CLI::Range(1, 256));
    CLI11_PARSE(app, argc, argv);
    if (host != "127.0.0.1" && host != "localhost" && host != "::1") {
        std::cerr << "lanerun-load: loopback addresses only\n";
        return 2;
    }

    using clock = std::chrono::steady_clock;
    // Whichever limit is lower wins: the defaults give 1000 * 10 = 10000 requests, under the cap
    // of 100000.
    const long long total = std::min<long long>(maxRequests, (long long)(rate * seconds));
    // Lies 100 ms ahead so the threads can start and be waiting when the first request is due.
    const auto start = clock::now() + std::chrono::milliseconds(100);
    std::atomic<long long> next{0}, ok{0}, failed{0};
    std::mutex mutex;
    std::vector<double> latencies;
    latencies.reserve(size_t(total));
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&] {
            httplib::Client cli(host, port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_connection_timeout(5);
            cli.set_read_timeout(10);
            std::vector<double> mine;
            while (true) {
                // The atomic increment gives each number to one thread only, so a slow connection
                // simply takes fewer requests.
                const long long i = next++;
                if (i >= total) break;
                // Computed from the request number, not from the previous send, so delays do not
                // shift the schedule. At 1000 a second request 250 is due at 250 ms; if a thread
                // is free only at 300 ms and the answer comes at 310, the latency is 60 ms.
                const auto due = start + std::chrono::nanoseconds((long long)(double(i) * 1e9 / rate));
                std::this_thread::sleep_until(due);
                const auto res = cli.Get(path);
                const double ms = std::chrono::duration<double, std::milli>(clock::now() - due).count();
                // Any status other than 200 counts as failed, like no answer at all, and its time
                // stays out of the percentiles.
                if (res && res->status == 200) {
                    ++ok;
                    mine.push_back(ms);
                } else {
                    ++failed;
                }
            }
            // Each thread merges once, after its last request, so waiting for the lock never
            // enters a latency.
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        if (latencies.empty()) return 0.0;
        // Nearest rank on the sorted list: for five latencies p50 gives ceil(2.5) - 1 = 2, the
        // third smallest, and p100 gives the last. The empty case returns earlier, as size() - 1
        // would wrap.
        const size_t i = std::min(latencies.size() - 1, size_t(std::ceil(p / 100 * double(latencies.size()))) - 1);
        return std::round(latencies[i] * 1000) / 1000;
    };
    nlohmann::ordered_json out{{"requests", total},
                               {"ok", ok.load()},
                               {"failed", failed.load()},
                               {"seconds", std::round(elapsed * 1000) / 1000},
                               {"rate", std::round(double(ok.load()) / elapsed)},
                               {"p50_ms", pct(50)},
                               {"p90_ms", pct(90)},
                               {"p99_ms", pct(99)},
                               {"max_ms", pct(100)}};
    std::cout << out.dump() << std::endl;
    return failed.load() == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "lanerun-load: " << e.what() << "\n";
        return 1;
    }
}
