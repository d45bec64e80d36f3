/*
 * Starts a separate program with an address as its only argument, and returns without waiting for
 * it to finish. The ids of the started children are kept in one list for the whole process, and
 * every open() that passes its checks first collects those that have ended, so finished children
 * do not stay behind as zombies.
 */
#include "platform/sdl/DesktopOpener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

extern char** environ;

namespace {
std::vector<pid_t>& children() {
    static std::vector<pid_t> pids;
    return pids;
}
}  // namespace

bool DesktopOpener::open(const std::string& url) {
    // An address that starts with "-" would be read as an option of the opener.
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    if (url.empty() || url.front() == '-' || control) {
        std::fprintf(stderr, "lanerun: not opening the address \"%s\"\n", control ? "(with control characters)" : url.c_str());
        return false;
    }
    reap();
    std::string prog = program;
    std::string arg = url;
    // argv takes writable pointers, so both strings are copied and the copies outlive the spawn
    // call.
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // Gives back the error number itself instead of setting errno.
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "lanerun: cannot start %s: %s\n", prog.c_str(), std::strerror(rc));
        return false;
    }
    children().push_back(pid);
    return true;
}

void DesktopOpener::reap() {
    std::erase_if(children(), [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;  // done, or not ours to wait for any more
    });
}
