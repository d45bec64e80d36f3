// The saved state of a data directory as the game opens it: the device identifier its rows are made
// with, kept in two copies, had back when one is lost, and never silently replaced by a new one.
#include "app/AppSupport.h"
#include "meta/ProtectedPrefs.h"
#include "platform/services/DeviceId.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kConfig = LANERUN_SOURCE_DIR "/config/settings.json";

std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class SavedState : public ::testing::Test {
protected:
    void TearDown() override { DeviceId::setCurrent(DeviceId::fixed); }

    // One session of the game on the data directory: opens it, plays `play` and closes it, landing
    // what it wrote. What it said on stderr.
    std::string session(const std::function<void(SettingsStore&)>& play = {}) {
        testing::internal::CaptureStderr();
        {
            auto store = openSavedState(settings, data);
            if (play) play(*store);
        }
        return testing::internal::GetCapturedStderr();
    }
    // The saved balance a session sees, -1 when there is none.
    int coins() {
        int c = -2;
        session([&](SettingsStore&) { c = ProtectedPrefs::GetInt("Coins", -1); });
        return c;
    }
    // A player with 203 coins; the identifier the saves are made with.
    std::string player() {
        session([](SettingsStore&) { ProtectedPrefs::SetInt("Coins", 203); });
        return readFile(idFile);
    }

    TempDir dir;
    const std::string data = dir.path() + "/lanerun";
    const std::string idFile = data + "/device-id";
    const std::string copyFile = data + "/device-id.copy";
    const Settings settings = Settings::load(kConfig);
};

TEST_F(SavedState, TheIdentifierIsMadeOnceAndKeptInTwoCopies) {
    const std::string id = player();
    EXPECT_EQ(id.size(), 33u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), 32u) << id;
    EXPECT_EQ(readFile(copyFile), id);
    for (const std::string& f : {idFile, copyFile})
        EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << f;
    EXPECT_EQ(coins(), 203);
    EXPECT_EQ(readFile(idFile), id);

    // A writer killed between writing an identifier and renaming it left its temporary file; a
    // running writer's file stays.
    const pid_t gone = [] {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        waitpid(child, nullptr, 0);
        return child;
    }();
    const std::string stray = idFile + ".tmp-" + std::to_string(gone);
    const std::string strayCopy = copyFile + ".tmp-" + std::to_string(gone);
    const std::string running = idFile + ".tmp-" + std::to_string(getppid());
    for (const std::string& f : {stray, strayCopy, running}) writeFile(f, "half");
    EXPECT_EQ(coins(), 203);
    EXPECT_FALSE(fs::exists(stray));
    EXPECT_FALSE(fs::exists(strayCopy));
    EXPECT_TRUE(fs::exists(running));
}

// Each way the file (or its copy) can be lost: the saves are still the player's, and both copies
// hold the identifier again; what the file held instead is kept aside.
TEST_F(SavedState, ALostEmptiedReplacedOrUnreadableIdentifierIsHadBackFromItsCopy) {
    struct Case {
        const char* what;
        std::function<void(const std::string& idFile, const std::string& copyFile)> damage;
        bool keptAside;
    };
    const Case cases[] = {
        {"the file deleted", [](auto& f, auto&) { fs::remove(f); }, false},
        {"the file emptied", [](auto& f, auto&) { writeFile(f, ""); }, false},
        {"the file replaced", [](auto& f, auto&) { writeFile(f, "my-phone\n"); }, true},
        {"the file unreadable", [](auto& f, auto&) { fs::remove(f), fs::create_directory(f); }, true},
        {"the copy deleted", [](auto&, auto& c) { fs::remove(c); }, false},
        {"the copy replaced", [](auto&, auto& c) { writeFile(c, "junk\n"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        const std::string id = player();
        c.damage(idFile, copyFile);
        EXPECT_EQ(coins(), 203);
        EXPECT_EQ(readFile(idFile), id);
        EXPECT_EQ(readFile(copyFile), id);
        EXPECT_EQ(fs::exists(idFile + ".bad"), c.keptAside);
        EXPECT_EQ(coins(), 203);  // and quietly from then on
    }
}

// Saves that no identifier kept beside them opens are never written over: the session plays in
// memory with the notice, and the saves are the player's again once the identifier is back.
TEST_F(SavedState, SavesThatNoIdentifierOpensAreLeftAsTheyAre) {
    struct Case {
        const char* what;
        std::function<void(const std::string& idFile, const std::string& copyFile)> damage;
    };
    const Case cases[] = {
        {"both copies deleted", [](auto& f, auto& c) { fs::remove(f), fs::remove(c); }},
        {"both replaced", [](auto& f, auto& c) { writeFile(f, "another\n"), writeFile(c, "another\n"); }},
        // A data dir of an earlier build (no copy) whose file cannot be read.
        {"unreadable, no copy", [](auto& f, auto& c) { fs::remove(f), fs::create_directory(f), fs::remove(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        const std::string id = player();
        const std::string saves = readFile(data + "/prefs.sqlite3");
        c.damage(idFile, copyFile);
        int seen = -2;
        std::string problem;
        bool persistent = true;
        const std::string said = session([&](SettingsStore& store) {
            seen = ProtectedPrefs::GetInt("Coins", -1);
            ProtectedPrefs::SetInt("Coins", 300);  // the first gift of what looks like a new player
            store.commit();
            problem = store.saveProblem();
            persistent = store.persistent();
        });
        EXPECT_NE(said, "");
        EXPECT_EQ(seen, -1);
        EXPECT_EQ(problem, "Progress cannot be saved");
        EXPECT_FALSE(persistent);
        EXPECT_EQ(readFile(data + "/prefs.sqlite3"), saves);
        EXPECT_FALSE(fs::exists(data + "/prefs.sqlite3-wal") && fs::file_size(data + "/prefs.sqlite3-wal") > 0);

        fs::remove_all(idFile);
        writeFile(copyFile, id);
        EXPECT_EQ(coins(), 203);
        EXPECT_EQ(readFile(idFile), id);
    }
}

// A store without saves loses nothing to a new identifier: one whose file cannot be read takes one.
TEST_F(SavedState, AStoreWithoutSavesTakesANewIdentifierWhenNoneCanBeRead) {
    fs::create_directories(idFile);
    EXPECT_EQ(player().size(), 33u);
    EXPECT_TRUE(fs::is_directory(idFile + ".bad"));
    EXPECT_EQ(coins(), 203);
}

}  // namespace
