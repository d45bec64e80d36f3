// The software driver's drawing threads, a core each where the cores are few.
#include "platform/desktop/DriverThreads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Threads with the given names that wait until the object goes; each knows its thread id.
class NamedThreads {
public:
    explicit NamedThreads(const std::vector<std::string>& names) : tids_(names.size()) {
        for (size_t i = 0; i < names.size(); ++i)
            threads_.emplace_back([this, i, name = names[i]] {
                pthread_setname_np(pthread_self(), name.c_str());
                tids_[i] = pid_t(syscall(SYS_gettid));
                ++ready_;
                while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        while (ready_ < int(names.size())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~NamedThreads() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    std::vector<int> cores(size_t i) const {
        cpu_set_t set;
        CPU_ZERO(&set);
        std::vector<int> out;
        if (sched_getaffinity(tids_[i], sizeof set, &set) != 0) return out;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) out.push_back(c);
        return out;
    }

private:
    std::vector<pid_t> tids_;
    std::vector<std::thread> threads_;
    std::atomic<int> ready_{0};
    std::atomic<bool> stop_{false};
};

// The calling thread limited to its first few cores (threads it starts inherit them), two unless
// a test says otherwise, as a two-core machine has them; put back as they were at the end.
class DriverThreads : public ::testing::Test {
protected:
    void SetUp() override {
        CPU_ZERO(&saved_);
        ASSERT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
        limit(2);
    }
    void TearDown() override { sched_setaffinity(0, sizeof saved_, &saved_); }

    void limit(size_t n) {
        cores_.clear();
        for (int c = 0; c < CPU_SETSIZE && cores_.size() < n; ++c)
            if (CPU_ISSET(c, &saved_)) cores_.push_back(c);
        if (cores_.size() < n) GTEST_SKIP() << "needs " << n << " cores";
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cores_) CPU_SET(c, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    }

    cpu_set_t saved_;
    std::vector<int> cores_;
};

TEST_F(DriverThreads, EachNumberedThreadGetsACoreOfItsOwn) {
    // Numbers past the cores wrap round; other names are left alone.
    NamedThreads t({"dttest-1", "dttest-0", "dttest-2", "dttest-x", "other-0"});
    EXPECT_EQ(spreadDriverThreads("dttest-"), 3);
    EXPECT_EQ(t.cores(0), std::vector<int>{cores_[1]});
    EXPECT_EQ(t.cores(1), std::vector<int>{cores_[0]});
    EXPECT_EQ(t.cores(2), std::vector<int>{cores_[0]});
    EXPECT_EQ(t.cores(3), cores_);
    EXPECT_EQ(t.cores(4), cores_);
}

TEST_F(DriverThreads, MoreCoresThanThreadsAreLeftToTheScheduler) {
    NamedThreads t({"dttest-0"});
    EXPECT_EQ(spreadDriverThreads("dttest-"), 0);
    EXPECT_EQ(t.cores(0), cores_);
    EXPECT_EQ(spreadDriverThreads("nothing-"), 0);
}

TEST_F(DriverThreads, ManyCoresAreLeftToTheScheduler) {
    limit(5);
    if (IsSkipped()) return;
    NamedThreads t({"dttest-0", "dttest-1", "dttest-2", "dttest-3", "dttest-4"});
    EXPECT_EQ(spreadDriverThreads("dttest-"), 0);
    EXPECT_EQ(t.cores(4), cores_);
}

}  // namespace
