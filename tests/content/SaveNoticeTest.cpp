// The notice a player sees once when the session's progress cannot be saved.
#include "app/AppSupport.h"
#include "content/SaveNotice.h"
#include "platform/Engine.h"
#include "platform/Scene.h"
#include "platform/SettingsStore.h"
#include "platform/UI.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// A store file SQLite opens only for reading: its header names a newer write version.
std::unique_ptr<SettingsStore> readOnlyStore(const std::string& dir) {
    // Writing one value makes sure the database file exists. The temporary store is destroyed at
    // the end of this statement, so the file is closed before its bytes are read.
    SettingsStore::open(dir)->set("Coins", "10");
    const std::string path = dir + "/prefs.sqlite3";
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    // Offset 18 of an SQLite header holds the write version. SQLite knows 1 and 2, and treats a
    // file with a higher one as read-only.
    bytes[18] = 3;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // Keeps whatever opening such a file prints out of the test log.
    testing::internal::CaptureStderr();
    auto store = SettingsStore::open(dir);
    testing::internal::GetCapturedStderr();
    return store;
}

TEST(SaveNotice, ShowsOnceForAFewSecondsWhenProgressCannotBeSaved) {
    for (const bool canSave : {true, false}) {
        SCOPED_TRACE(canSave ? "a store that saves" : "a store that cannot save");
        TempDir dir;
        auto store = canSave ? SettingsStore::open(dir.path()) : readOnlyStore(dir.path());
        SettingsStore::makeCurrent(store.get());
        // The flag is static and would otherwise carry over from earlier use and suppress the
        // notice.
        SaveNotice::shown = false;
        Engine engine;
        GameObject& root = addSaveNotice(engine.scene());
        GameObject* panel = root.child("SaveNoticePanel");
        ASSERT_NE(panel, nullptr);
        for (int f = 0; f < 3; ++f) engine.step(1.0f / 60);
        EXPECT_EQ(panel->activeSelf(), !canSave);
        if (!canSave) {
            EXPECT_EQ(panel->child("SaveNoticeText")->get<Text>()->text, "Progress cannot be saved");
        }
        for (int f = 0; f < 5 * 60; ++f) engine.step(1.0f / 60);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(SaveNotice::shown, !canSave);  // and not again in this session
        // The current store is a raw pointer, so it is cleared before the unique_ptr destroys the
        // store at the end of this pass.
        SettingsStore::makeCurrent(nullptr);
    }
}

}  // namespace
