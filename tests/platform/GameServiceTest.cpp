// The local game service: the best ten runs of a board, unlocks with their dates, sign-in, and the
// file in the data dir that keeps them.
#include "platform/GameService.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct GameServiceTest : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("lanerun-games-" + std::to_string(::getpid()));
    void SetUp() override {
        // Clears what an interrupted run may have left; removing a directory that is not there is
        // no error.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(GameServiceTest, ABoardKeepsTheTenBestRunsHighestAndEarliestFirst) {
    auto games = GameService::open("");
    // Values 10 to 120, dated 11 to 22 December. With the second 100 there are thirteen runs, so
    // 10, 20 and 30 drop off and 40 is last.
    for (int i = 1; i <= 12; ++i) games->submitScore("top", i * 10, "2026-12-" + std::to_string(10 + i));
    games->submitScore("top", 100, "2026-12-30");  // equal to the best: after it
    const auto top = games->topScores("top");
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[0].value, 120);
    EXPECT_EQ(top[1].value, 110);
    EXPECT_EQ(top[2].value, 100);
    // The older 100 is the tenth run of the loop, hence the 20th; among equal values the earlier
    // submission stays ahead.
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
    // The first service went out of scope above, so what this one knows must come from the file.
    auto again = GameService::open(dir.string());
    EXPECT_FALSE(again->signedIn());
    ASSERT_EQ(again->topScores("top").size(), 1u);
    EXPECT_EQ(again->topScores("top")[0].value, 530);
    EXPECT_EQ(again->unlockedOn("savior"), "2026-12-24");
    EXPECT_EQ(again->unlockedOn("big_bang"), std::nullopt);
}

TEST_F(GameServiceTest, AnUnreadableFileIsKeptAsideAndTheServiceStartsEmpty) {
    // The temporary stream closes at the end of this statement, so the broken JSON is on disk
    // before the service opens.
    std::ofstream(dir / "game-service.json") << "{\"leaderboards\": [1, 2";
    auto games = GameService::open(dir.string());
    EXPECT_TRUE(games->topScores("top").empty());
    EXPECT_TRUE(fs::exists(dir / "game-service.json.bad"));
    games->submitScore("top", 10, "2026-12-24");
    // The first service is still alive here, so submitScore itself must have written the file,
    // without waiting for the destructor.
    EXPECT_EQ(GameService::open(dir.string())->topScores("top").size(), 1u);
}

TEST_F(GameServiceTest, TheCurrentServiceIsTheOneMadeCurrentWhileItLives) {
    GameService& memory = GameService::current();
    {
        auto games = GameService::open("");
        // Passes a plain pointer; games keeps ownership, and its destruction at the end of the
        // block makes the earlier service current again.
        GameService::makeCurrent(games.get());
        EXPECT_EQ(&GameService::current(), games.get());
    }
    EXPECT_EQ(&GameService::current(), &memory);
}
