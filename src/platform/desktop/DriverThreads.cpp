/*
 * Pins matching threads of this process to cores by the number in their names. It first lists the
 * cores allowed, then finds the threads through /proc, and binds them only once both counts are
 * known. A failure along the way leaves threads unbound.
 */
#include "platform/desktop/DriverThreads.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

#include <sched.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

int spreadDriverThreads(const char* prefix) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Process id 0 means the calling thread, so a restriction already placed on it is respected.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cores.push_back(c);
    if (cores.empty()) return 0;

    struct Found {
        pid_t tid;
        unsigned index;
    };
    std::vector<Found> threads;
    const std::string want = prefix;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(entry.path() / "comm"), name);
        if (name.size() <= want.size() || name.compare(0, want.size(), want) != 0) continue;
        unsigned index = 0;
        const char* first = name.data() + want.size();
        const char* last = name.data() + name.size();
        const auto [end, err] = std::from_chars(first, last, index);
        // The number must run to the end of the name: with the default prefix, "llvmpipe-3x" is
        // passed over.
        if (err != std::errc() || end != last) continue;
        const std::string tid = entry.path().filename().string();
        pid_t id = 0;
        if (std::from_chars(tid.data(), tid.data() + tid.size(), id).ec != std::errc()) continue;
        threads.push_back({id, index});
    }
    // With more cores than threads, or many cores, the scheduler has room to spread them itself,
    // and is better left free to move a thread off a core that another program keeps busy.
    constexpr size_t kFewCores = 4;
    if (threads.empty() || cores.size() > threads.size() || cores.size() > kFewCores) return 0;

    int bound = 0;
    for (const Found& t : threads) {
        cpu_set_t one;
        CPU_ZERO(&one);
        // With cores 0 and 2 allowed, threads 0 to 3 go to 0, 2, 0, 2; indexing the list skips
        // forbidden cores.
        CPU_SET(cores[t.index % cores.size()], &one);
        // A thread may have ended since it was listed; its call then fails and it is not counted.
        if (sched_setaffinity(t.tid, sizeof one, &one) == 0) ++bound;
    }
    return bound;
}

#else

int spreadDriverThreads(const char*) { return 0; }

#endif
