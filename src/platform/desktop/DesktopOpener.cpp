#include "platform/desktop/DesktopOpener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {
struct Child {
    pid_t pid;
    std::string url;
};
std::vector<Child>& children() {
    static std::vector<Child> pids;
    return pids;
}
std::vector<std::string>& failures() {
    static std::vector<std::string> urls;
    return urls;
}

// Waits for the openers that have finished, keeping the addresses they failed on.
void collect() {
    std::erase_if(children(), [](const Child& c) {
        int status = 0;
        const pid_t r = waitpid(c.pid, &status, WNOHANG);
        if (r == c.pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) failures().push_back(c.url);
        return r != 0;  // done, or not ours to wait for any more
    });
}
}  // namespace

bool DesktopOpener::open(const std::string& url) {
    // An address that starts with "-" would be read as an option of the opener.
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
    if (url.empty() || url.front() == '-' || control) {
        std::fprintf(stderr, "lanerun: not opening the address \"%s\"\n",
                     control ? "(with control characters)" : url.c_str());
        return false;
    }
    collect();
    std::string prog = program;
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "lanerun: cannot start %s: %s\n", prog.c_str(), std::strerror(rc));
        return false;
    }
    children().push_back({pid, url});
    return true;
}

std::vector<std::string> DesktopOpener::reap() {
    collect();
    return std::exchange(failures(), {});
}
