// tests/support/XvfbDisplay.h: a private X server for tests and benchmarks that draw.
//
// Starts Xvfb on a display it picks itself (-displayfd), points DISPLAY at it and asks for Mesa's
// software renderer, so the pictures do not depend on the machine's GPU or desktop. Where Xvfb
// cannot start, ok() is false and why() says so: callers skip. One per process: the window
// backend keeps its first X connection for the life of the process.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <cstdlib>
#include <optional>
#include <string>

extern char** environ;

class XvfbDisplay {
public:
    explicit XvfbDisplay(int width = 1280, int height = 2000) {
        if (const char* d = std::getenv("DISPLAY")) previous_ = d;
        int fds[2];
        if (pipe(fds) != 0) {
            why_ = "no pipe for Xvfb";
            return;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::string fd = std::to_string(fds[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::string prog = "Xvfb", a1 = "-displayfd", a3 = "-screen", a4 = "0", a6 = "-nolisten", a7 = "tcp",
                    a8 = "-noreset", a9 = "-terminate";
        // -terminate: the server ends with its last client, so a test that dies leaves none behind.
        char* argv[] = {prog.data(), a1.data(), fd.data(), a3.data(), a4.data(), screen.data(),
                        a6.data(),   a7.data(), a8.data(), a9.data(), nullptr};
        const int rc = posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid_ = -1;
            why_ = "Xvfb is not installed (scripts/setup installs it)";
            return;
        }
        // Xvfb writes the display number once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            why_ = "Xvfb did not start";
            stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~XvfbDisplay() {
        stop();
        if (previous_) setenv("DISPLAY", previous_->c_str(), 1);
        else unsetenv("DISPLAY");
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }

private:
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    std::string why_;
    std::optional<std::string> previous_;
};
