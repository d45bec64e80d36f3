// The notice a player sees once when the session's progress cannot be saved.
#include "app/AppSupport.h"
#include "content/SaveNotice.h"
#include "meta/ProtectedPrefs.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/UI.h"
#include "platform/services/DeviceId.h"
#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Saves whose device identifier is gone: the session plays in memory and leaves them as they are.
std::unique_ptr<SettingsStore> storeThatCannotSave(const std::string& dir) {
    const Settings settings = Settings::load(LANERUN_SOURCE_DIR "/config/settings.json");
    {
        // The inner block closes this store before the same directory is opened again, leaving a
        // save behind that was made under the identifier removed next.
        auto first = openSavedState(settings, dir);
        ProtectedPrefs::SetInt("Coins", 10);
    }
    // Both go, since either file could still supply the identifier.
    std::filesystem::remove(dir + "/device-id");
    std::filesystem::remove(dir + "/device-id.copy");
    // Opening such a save may print a complaint; it is captured and dropped to keep the test's
    // output readable.
    testing::internal::CaptureStderr();
    auto store = openSavedState(settings, dir);
    testing::internal::GetCapturedStderr();
    return store;
}

TEST(SaveNotice, ShowsOnceForAFewSecondsWhenProgressCannotBeSaved) {
    for (const bool canSave : {true, false}) {
        SCOPED_TRACE(canSave ? "a store that saves" : "a store that cannot save");
        TempDir dir;
        auto store = canSave ? SettingsStore::open(dir.path()) : storeThatCannotSave(dir.path());
        SettingsStore::makeCurrent(store.get());
        // The flag is static and outlives the engine, so the second case must not inherit it from
        // the first or from another test.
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
        // 300 frames of 1/60 s make five seconds, by which time the notice has to be gone.
        for (int f = 0; f < 5 * 60; ++f) engine.step(1.0f / 60);
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(SaveNotice::shown, !canSave);  // and not again in this session
        // makeCurrent was given a bare pointer, so it is cleared before the store is destroyed at
        // the end of the loop body.
        SettingsStore::makeCurrent(nullptr);
        DeviceId::setCurrent(DeviceId::fixed);
    }
}

}  // namespace
