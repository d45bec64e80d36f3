/*
 * Opens the missions panel on a prepared preference store and checks what its start writes, shows
 * and pays. On an empty store the start creates the collection keys; otherwise it leaves missing
 * keys alone. It then compares each count with its target, shows either the progress or the
 * reward, and uses the mission's flag key to remember that the reward was given. The store is
 * static, so it must be filled before the panel is opened and read afterwards.
 */
#include "content/MissionsPanel.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/Catalogue.h"
#include "pickups/MissionsList.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class Missions : public ::testing::Test {
protected:
    // The store outlives the engine of each test, so keys left by an earlier test would make a
    // first start look like a later one.
    void SetUp() override { ProtectedPrefs::DeleteAll(); }
    // Opens the missions screen: created, then started in its first frame.
    MissionsList& open() {
        MissionsList& m = buildMissionsPanel(engine.scene());
        engine.step(1.0f / 60);
        return m;
    }
    Engine engine;
};

}  // namespace

TEST_F(Missions, AFirstStartCreatesTheCollectionKeysAndOneLife) {
    MissionsList& m = open();
    for (const PickupType* kind : collectibles()) {
        SCOPED_TRACE(kind->tag);
        EXPECT_TRUE(ProtectedPrefs::HasKey(kind->flagKey));
        EXPECT_EQ(ProtectedPrefs::GetInt(kind->flagKey, -1), 0);
        // Every count but the swords', which reads 0 while missing.
        EXPECT_EQ(ProtectedPrefs::HasKey(kind->countKey), std::string(kind->tag) != "Sword");
        // The default of -1 tells a missing key from a stored 0: a missing sword count gives back
        // -1, the others their stored 0.
        EXPECT_EQ(ProtectedPrefs::GetInt(kind->countKey, -1), std::string(kind->tag) == "Sword" ? -1 : 0);
        // Every mission has its line on the panel.
        ASSERT_NE(m.line(kind->tag), nullptr);
        EXPECT_EQ(m.line(kind->tag)->text, "0 / " + std::to_string(kind->target));
    }
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 1);
    EXPECT_EQ(m.line("Sword")->text, "0 / 100");
    EXPECT_EQ(m.line("Pig")->text, "0 / 35");
    EXPECT_EQ(m.line("Cake")->text, "0 / 120");
    EXPECT_EQ(m.line("Shovel")->text, "0 / 50");
    EXPECT_FALSE(ProtectedPrefs::HasKey("Coins"));
}

// With some keys already present the start must not fill in the rest, or it would hand out the
// first life again.
TEST_F(Missions, AnInitialisedStoreIsLeftAsItIs) {
    ProtectedPrefs::SetInt("Pigs", 3);
    ProtectedPrefs::SetInt("ce", 1);
    open();
    EXPECT_FALSE(ProtectedPrefs::HasKey("Potatos"));  // reads 0 until a potato is picked up
    EXPECT_FALSE(ProtectedPrefs::HasKey("Bombs"));
    EXPECT_FALSE(ProtectedPrefs::HasKey("sw"));
    EXPECT_EQ(ProtectedPrefs::GetInt("Pigs"), 3);
}

// A count at or above the target shows the reward text whatever the flag says; the flag decides
// just whether it is paid. With 35 pigs and flag 0 the balance goes from 500 to 20500, with flag 1
// it stays at 500. The sword's reward is no gold, so its flag is set while the balance stands
// still.
TEST_F(Missions, EachLineShowsProgressOrItsRewardAndPaysOnce) {
    struct Case {
        const char* countKey;
        int count;
        const char* flagKey;
        int flag;
        const char* tag;
        const char* text;
        int paid;
    };
    const Case cases[] = {
        {"Pigs", 34, "pg", 0, "Pig", "34 / 35", 0},
        {"Pigs", 35, "pg", 0, "Pig", "20K gold", 20000},
        {"Pigs", 60, "pg", 0, "Pig", "20K gold", 20000},
        {"Pigs", 35, "pg", 1, "Pig", "20K gold", 0},
        {"Pigs", -3, "pg", 0, "Pig", "-3 / 35", 0},
        {"Swords", 100, "sw", 0, "Sword", "SWORD ADD", 0},
        {"Firewoods", 90, "wd", 0, "Firewood", "110K gold", 110000},
        {"Meats", 19, "mat", 0, "Meat", "19 / 20", 0},
        {"Rub3s", 100, "r3", 0, "Rub3", "100K gold", 100000},
        {"Emeralds", 30, "em", 0, "Emerald", "18K gold", 18000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.countKey) + " " + std::to_string(c.count));
        ProtectedPrefs::DeleteAll();
        // Makes the store count as initialised, so that opening the panel does not reset the
        // case's values. It has to come before the case's own count, which replaces it in the pig
        // cases.
        ProtectedPrefs::SetInt("Pigs", 0);
        ProtectedPrefs::SetInt("Coins", 500);
        ProtectedPrefs::SetInt(c.countKey, c.count);
        ProtectedPrefs::SetInt(c.flagKey, c.flag);
        MissionsList& first = open();
        EXPECT_EQ(first.line(c.tag)->text, c.text);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 500 + c.paid);
        // Progress texts contain the slash and reward texts do not, so the expected text also
        // tells whether the flag must be set.
        const bool reached = std::string(c.text).find(" / ") == std::string::npos;
        EXPECT_EQ(ProtectedPrefs::GetInt(c.flagKey), reached ? 1 : 0);
        // The next visit shows the same and pays nothing.
        MissionsList& second = open();
        EXPECT_EQ(second.line(c.tag)->text, c.text);
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 500 + c.paid);
    }
}

TEST_F(Missions, ARewardStopsTheBalanceAtItsLargestValue) {
    ProtectedPrefs::SetInt("Pigs", 35);
    // Adding 20000 to this balance would overflow an int. The sum stops at INT_MAX, and the flag
    // is still set, so the part that did not fit is not paid on a later visit.
    ProtectedPrefs::SetInt("Coins", INT_MAX - 5);
    open();
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), INT_MAX);
    EXPECT_EQ(ProtectedPrefs::GetInt("pg"), 1);
}
