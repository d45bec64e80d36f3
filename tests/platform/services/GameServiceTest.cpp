// The local game service: the best ten runs of a board, unlocks with their dates, sign-in, and the
// file in the data dir that keeps them.
#include "platform/services/GameService.h"

#include "support/SmallMount.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct GameServiceTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("lanerun-games-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(GameServiceTest, ABoardKeepsTheTenBestRunsHighestAndEarliestFirst) {
    auto games = GameService::open("");
    for (int i = 1; i <= 12; ++i) games->submitScore("top", i * 10, "2026-12-" + std::to_string(10 + i));
    games->submitScore("top", 100, "2026-12-30");  // equal to the best: after it
    const auto top = games->topScores("top");
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[0].value, 120);
    EXPECT_EQ(top[1].value, 110);
    EXPECT_EQ(top[2].value, 100);
    EXPECT_EQ(top[2].date, "2026-12-20");
    EXPECT_EQ(top[3].date, "2026-12-30");
    EXPECT_EQ(top[9].value, 40);
    EXPECT_TRUE(games->topScores("other").empty());
}

TEST_F(GameServiceTest, WhatIsSubmittedOutlivesTheSession) {
    {
        auto games = GameService::open(dir.string());
        EXPECT_TRUE(games->signedIn());  // a new player is signed in
        games->submitScore("top", 530, "2026-12-24");
        EXPECT_TRUE(games->unlockAchievement("savior", "2026-12-24"));
        EXPECT_FALSE(games->unlockAchievement("savior", "2026-12-25"));  // once, with its first date
        games->signOut();
    }
    auto again = GameService::open(dir.string());
    EXPECT_FALSE(again->signedIn());
    ASSERT_EQ(again->topScores("top").size(), 1u);
    EXPECT_EQ(again->topScores("top")[0].value, 530);
    EXPECT_EQ(again->unlockedOn("savior"), "2026-12-24");
    EXPECT_EQ(again->unlockedOn("big_bang"), std::nullopt);
}

// The file lost, emptied (as a full disk left it before every write was made whole) or damaged from
// outside: its copy has the scores back, and what the file held is kept aside.
TEST_F(GameServiceTest, ALostOrDamagedFileIsHadBackFromItsCopy) {
    const fs::path file = dir / "game-service.json";
    for (const char* damage : {"missing", "", "{\"leaderboards\": [1, 2"}) {
        SCOPED_TRACE(damage);
        fs::remove_all(dir);
        fs::create_directories(dir);
        GameService::open(dir.string())->submitScore("top", 530, "2026-12-24");
        const std::string written = readFile(file);
        EXPECT_EQ(readFile(dir / "game-service.json.copy"), written);
        if (std::string(damage) == "missing") fs::remove(file);
        else std::ofstream(file, std::ios::trunc) << damage;
        testing::internal::CaptureStderr();
        auto games = GameService::open(dir.string());
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(games->topScores("top").size(), 1u);
        EXPECT_EQ(games->topScores("top")[0].value, 530);
        EXPECT_EQ(readFile(file), written);  // the file itself is whole again
        const bool heldSomething = std::string(damage) != "missing" && std::string(damage) != "";
        EXPECT_EQ(fs::exists(dir / "game-service.json.bad"), heldSomething);
    }
}

TEST_F(GameServiceTest, WithoutAGoodCopyAnUnreadableFileIsKeptAsideAndTheServiceStartsEmpty) {
    std::ofstream(dir / "game-service.json") << "{\"leaderboards\": [1, 2";
    std::ofstream(dir / "game-service.json.bad") << "an earlier one";
    testing::internal::CaptureStderr();
    auto games = GameService::open(dir.string());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("game-service.json.bad-2"), std::string::npos) << said;
    EXPECT_TRUE(games->topScores("top").empty());
    EXPECT_EQ(readFile(dir / "game-service.json.bad"), "an earlier one");  // never over an earlier one
    EXPECT_EQ(readFile(dir / "game-service.json.bad-2"), "{\"leaderboards\": [1, 2");
    games->submitScore("top", 10, "2026-12-24");
    EXPECT_TRUE(games->flush());
    EXPECT_EQ(GameService::open(dir.string())->topScores("top").size(), 1u);
}

// A writer killed between writing its temporary file and renaming it left the file behind.
TEST_F(GameServiceTest, StrayTemporaryFilesAreCleanedAtOpen) {
    const pid_t gone = [] {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        return child;
    }();
    for (const char* name : {"game-service.json.tmp-", "game-service.json.copy.tmp-"})
        std::ofstream(dir / (name + std::to_string(gone))) << "{\"sig";
    GameService::open(dir.string())->submitScore("top", 10, "2026-12-24");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"game-service.json", "game-service.json.copy"}));
    EXPECT_EQ(fs::status(dir / "game-service.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(GameServiceTest, TheCurrentServiceIsTheOneMadeCurrentWhileItLives) {
    GameService& memory = GameService::current();
    {
        auto games = GameService::open("");
        GameService::makeCurrent(games.get());
        EXPECT_EQ(&GameService::current(), games.get());
    }
    EXPECT_EQ(&GameService::current(), &memory);
}

// A full disk (one ENOSPC on the write) keeps the file whole as it was, and the next change once there
// is room writes everything.
struct GameServiceOnASmallDisk : SmallMount {};

TEST_F(GameServiceOnASmallDisk, AFullDiskKeepsTheFileAsItWas) {
    ASSERT_TRUE(mountTmpfs("256k")) << std::strerror(errno);
    const fs::path file = fs::path(mountPoint) / "game-service.json";
    auto games = GameService::open(mountPoint);
    games->submitScore("top", 530, "2026-12-24");
    ASSERT_TRUE(games->flush());
    const std::string before = readFile(file);
    fill();
    testing::internal::CaptureStderr();
    games->submitScore("top", 610, "2026-12-25");
    EXPECT_FALSE(games->flush());
    EXPECT_TRUE(games->unlockAchievement("savior", "2026-12-25"));
    EXPECT_FALSE(games->flush());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;  // said once
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(readFile(file.string() + ".copy"), before);
    for (const auto& e : fs::directory_iterator(mountPoint))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    EXPECT_EQ(GameService::open(mountPoint)->topScores("top").size(), 1u);  // the next start reads it whole

    fs::remove(fs::path(mountPoint) / "filler");
    games->submitScore("top", 90, "2026-12-26");
    EXPECT_TRUE(games->flush());
    auto again = GameService::open(mountPoint);
    EXPECT_EQ(again->topScores("top").size(), 3u);
    EXPECT_EQ(again->unlockedOn("savior"), "2026-12-25");
}
