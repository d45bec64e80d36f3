// Opening an address hands it to the opener as one argument, with no shell in between.
#include "platform/desktop/DesktopOpener.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Points the static DesktopOpener::program at a recording script in a per-process directory, and
// puts the old value back after each test so that later tests don't inherit it.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lanerun-opener-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // A stand-in opener that writes down how many arguments it got and the first one.
        const fs::path script = dir_ / "opener";
        // The rename makes opener.out appear only once it is complete, so waitForOutput can't read
        // half of it. $0 is the script's own path, which puts the output in dir_.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n";
        fs::permissions(script, fs::perms::owner_all);
        saved_ = DesktopOpener::program;
        DesktopOpener::program = script.string();
    }
    void TearDown() override {
        DesktopOpener::program = saved_;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string waitForOutput() {
        const fs::path out = dir_ / "opener.out";
        // Polls for up to 5 s (500 waits of 10 ms); if the file never appears, the result is an
        // empty string and the caller's comparison fails.
        for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        DesktopOpener::reap();
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
    std::string saved_;
};

TEST_F(DesktopOpenerTest, TheAddressIsOneArgumentEvenWithShellCharacters) {
    const std::string url = "https://lanerun.example.org/store?a=1&b=2 $(touch pwned); `id` 'x'";
    ASSERT_TRUE(DesktopOpener::open(url));
    // The leading 1 is the script's argument count: a shell would have split the address at its
    // spaces.
    EXPECT_EQ(waitForOutput(), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    // An injected touch would write to the working directory, which need not be dir_, so both are
    // checked.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DesktopOpenerTest, AddressesThatAreNotAddressesAreRefused) {
    for (const std::string bad : {"", "--help", "-x", "https://a.example/\nrm"})
        EXPECT_FALSE(DesktopOpener::open(bad)) << bad;
    // A program that doesn't exist makes open itself fail, whereas one that starts and then exits
    // with an error is reported later by reap.
    DesktopOpener::program = (dir_ / "missing").string();
    EXPECT_FALSE(DesktopOpener::open("https://a.example/"));
}

}  // namespace

TEST_F(DesktopOpenerTest, AnOpenerThatFailsReportsItsAddress) {
    const fs::path failing = dir_ / "failing";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    fs::permissions(failing, fs::perms::owner_all);
    DesktopOpener::program = failing.string();
    ASSERT_TRUE(DesktopOpener::open("https://a.example/store"));
    std::vector<std::string> failed;
    // The exit status is known only once the child has ended, so reap is asked repeatedly,
    // stopping at the first report because it isn't repeated.
    for (int i = 0; i < 500 && failed.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        failed = DesktopOpener::reap();
    }
    EXPECT_EQ(failed, std::vector<std::string>{"https://a.example/store"});
    EXPECT_TRUE(DesktopOpener::reap().empty());  // said once
}
