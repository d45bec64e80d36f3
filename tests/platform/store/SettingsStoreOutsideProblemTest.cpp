// A problem the store's owner sees below the file (the web page's copy to IndexedDB failing, another
// tab writing): the store reports it until the owner clears it, whatever its own commits do.
#include "app/AppSupport.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

TEST(SettingsStoreOutsideProblem, StaysThroughLandedCommitsUntilCleared) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    ASSERT_TRUE(store->persistent());
    store->setOutsideProblem("Progress cannot be saved");
    store->set("k", "v");
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Landed);
    EXPECT_EQ(store->saveProblem(), "Progress cannot be saved");
    store->setOutsideProblem("");
    EXPECT_EQ(store->saveProblem(), "");
}

TEST(SettingsStoreOutsideProblem, AStoreInMemoryReportsItToo) {
    SettingsStore memory;
    EXPECT_EQ(memory.saveProblem(), "");
    memory.setOutsideProblem("Open in another tab: not saved here");
    EXPECT_EQ(memory.saveProblem(), "Open in another tab: not saved here");
}
