// tests/support/SmallMount.h: where the test runs as root, a small file system of its own (a tmpfs
// to fill up, or a read-only bind mount) in a mount namespace of its own; skipped elsewhere.
#pragma once

#include "app/AppSupport.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

class SmallMount : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a read-only or a full file system";
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "cannot make a mount namespace here: " << std::strerror(errno);
        mountPoint = dir.path() + "/mnt";
        std::filesystem::create_directory(mountPoint);
    }
    bool mountTmpfs(const char* size) {
        const std::string options = std::string("size=") + size;
        return mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // Fills the file system; the filler is removed to make room again.
    void fill() {
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) filler.flush();
    }
    TempDir dir;
    std::string mountPoint;
};
