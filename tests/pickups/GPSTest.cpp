/*
 * Checks that identifiers are read from the current settings, and are empty without a usable text.
 */
#include "pickups/GPS.h"

#include "platform/store/Settings.h"

#include <gtest/gtest.h>

TEST(GPS, IdentifiersComeFromTheSettings) {
    Settings* saved = Settings::current;
    Settings s(nlohmann::json{{"gps", {{"leaderboard_top_craglane", "CgkIlanerunELB0000"}, {"achievement_savior", 7}}}});
    Settings::current = &s;
    EXPECT_EQ(GPS::leaderboard_top_craglane(), "CgkIlanerunELB0000");
    EXPECT_EQ(GPS::achievement_savior(), "");    // not a text
    EXPECT_EQ(GPS::achievement_big_bang(), "");  // missing
    Settings::current = nullptr;
    EXPECT_EQ(GPS::leaderboard_top_craglane(), "");
    // Restores the shared pointer, which other tests may read.
    Settings::current = saved;
}
