// The settings store on its file: write-through, damaged and unusable files, transient write errors,
// crashes of the writer, and the modes of the data directory.
#include "app/AppSupport.h"
#include "platform/engine/Engine.h"
#include "platform/store/SettingsStore.h"
#include "support/FaultyVfs.h"
#include "support/SmallMount.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<fs::path> setAside(const std::string& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("prefs.sqlite3.corrupt-")) found.push_back(e.path());
    return found;
}

std::map<std::string, std::string> entries(SettingsStore& s, const std::vector<std::string>& keys) {
    std::map<std::string, std::string> m;
    for (const auto& k : keys)
        if (const std::string* v = s.get(k)) m[k] = *v;
    return m;
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(SettingsStore, ChangesLandTogetherAtCommit) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    ASSERT_TRUE(store->persistent());
    int landed = 0;
    store->onCommit = [&] { ++landed; };
    auto onFile = [&] {
        return entries(*SettingsStore::open(dir.path(), SettingsStore::Access::Read),
                       {"a", "b", "c", "it's; DROP TABLE prefs; --"});
    };
    store->set("a", "1");
    store->set("b", "2");
    store->set("a", "3");
    store->set("it's; DROP TABLE prefs; --", "quoted\"'");
    store->deleteKey("b");
    store->set("c", "");
    EXPECT_EQ(*store->get("a"), "3");  // the game reads its writes at once
    EXPECT_TRUE(onFile().empty());     // the file, only once they commit
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Landed);
    EXPECT_EQ(landed, 1);
    const std::map<std::string, std::string> all{{"a", "3"}, {"c", ""}, {"it's; DROP TABLE prefs; --", "quoted\"'"}};
    EXPECT_EQ(onFile(), all);
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Nothing);
    EXPECT_EQ(landed, 1);

    // The file itself: the table the tools rely on, in WAL mode.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.path() + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> rows;
    auto collect = [](void* out, int n, char** values, char**) {
        for (int i = 0; i < n; ++i) static_cast<std::vector<std::string>*>(out)->push_back(values[i] ? values[i] : "NULL");
        return 0;
    };
    sqlite3_exec(db,
                 "SELECT sql FROM sqlite_master WHERE name = 'prefs'; PRAGMA journal_mode;"
                 "SELECT key, value FROM prefs WHERE key = 'a'",
                 collect, &rows, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(rows,
              (std::vector<std::string>{"CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)", "wal", "a", "3"}));

    // Closing lands what is pending; deleteAll empties the file.
    store->set("d", "4");
    store.reset();
    EXPECT_EQ(SettingsStore::open(dir.path())->size(), 4u);
    store = SettingsStore::open(dir.path());
    store->deleteAll();
    store->set("e", "5");
    EXPECT_TRUE(store->save());
    EXPECT_EQ(onFile(), (std::map<std::string, std::string>{}));
    EXPECT_EQ(*SettingsStore::open(dir.path(), SettingsStore::Access::Read)->get("e"), "5");
}

// The frame loop commits the current store at the end of each frame.
TEST(SettingsStore, TheFrameEndCommitsTheFramesWrites) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    SettingsStore::makeCurrent(store.get());
    int landed = 0;
    store->onCommit = [&] { ++landed; };
    Engine engine;
    engine.step(1.0f / 60);
    EXPECT_EQ(landed, 0);  // nothing written, nothing committed
    store->set("Coins", "4000");
    store->set("m_LvL", "1");
    engine.step(1.0f / 60);
    EXPECT_EQ(landed, 1);
    EXPECT_FALSE(store->hasPending());
    EXPECT_EQ(*SettingsStore::open(dir.path(), SettingsStore::Access::Read)->get("m_LvL"), "1");
    SettingsStore::makeCurrent(nullptr);
}

// Another program holding the write lock costs a commit no time: the changes wait for a later one.
TEST(SettingsStore, ALockHeldElsewhereDefersTheCommit) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    store->set("Coins", "1");
    ASSERT_EQ(store->commit(), SettingsStore::Commit::Landed);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + "/prefs.sqlite3").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->set("Coins", "2");
    store->set("Level", "1");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));  // no busy wait at all
    EXPECT_EQ(*store->get("Coins"), "2");
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(store->saveProblem(), "");  // a lock is no failure
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Landed);
    EXPECT_EQ(entries(*SettingsStore::open(dir.path(), SettingsStore::Access::Read), {"Coins", "Level"}),
              (std::map<std::string, std::string>{{"Coins", "2"}, {"Level", "1"}}));
}

TEST(SettingsStore, UnreadableFileIsKeptAsideAndTheGameGoesOnEmpty) {
    const auto garbage = [](const std::string& path) { writeFile(path, std::string(5000, 'x')); };
    const auto zeroedHeader = [](const std::string& path) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.write(std::string(100, '\0').data(), 100);
    };
    const auto damagedPage = [](const std::string& path) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096 + 8);
        f.write(std::string(3000, '\xaa').data(), 3000);
    };
    for (const auto& damage : {+garbage, +zeroedHeader, +damagedPage}) {
        TempDir dir;
        const std::string path = dir.path() + "/prefs.sqlite3";
        {
            auto store = SettingsStore::open(dir.path());
            for (int i = 0; i < 200; ++i) store->set("key" + std::to_string(i), std::string(100, 'v'));
        }  // closing folds the WAL into the file
        damage(path);
        const std::string damaged = readFile(path);

        testing::internal::CaptureStderr();
        auto store = SettingsStore::open(dir.path());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_NE(said.find("corrupt-"), std::string::npos) << said;
        EXPECT_TRUE(store->persistent());
        EXPECT_EQ(store->size(), 0u);
        const auto aside = setAside(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), damaged);

        store->set("after", "1");
        store.reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(*SettingsStore::open(dir.path())->get("after"), "1");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(setAside(dir.path()).size(), 1u);
    }
}

// The index of the table names a key the table does not hold: the quick check passes such a file,
// and the upsert of that key then adds a second row instead of replacing the first.
TEST(SettingsStore, AnIndexThatDisagreesWithItsTableIsFoundAndItsEntriesRescued) {
    TempDir dir;
    const std::string path = dir.path() + "/prefs.sqlite3";
    {
        auto store = SettingsStore::open(dir.path());
        store->set("coins", "300");
        store->set("days", "1");
        store->set("date", "Monday, 21 December 2026");
    }
    {  // the index's copy of "coins" (page 3, after the table's page 2) becomes "coinz"
        std::string bytes = readFile(path);
        const size_t at = bytes.find("coins", 2 * 4096);
        ASSERT_NE(at, std::string::npos);
        bytes[at + 4] = 'z';
        writeFile(path, bytes);
    }
    auto rawSql = [&](const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string first;
        sqlite3_exec(
            db, sql,
            [](void* out, int, char** v, char**) {
                *static_cast<std::string*>(out) = v[0] ? v[0] : "";
                return 0;
            },
            &first, nullptr);
        sqlite3_close(db);
        return first;
    };
    EXPECT_EQ(rawSql("PRAGMA quick_check"), "ok");
    // What a write through the damaged index did: a second row of "coins" the index does not find.
    rawSql("INSERT INTO prefs(key, value) VALUES('coins', '600') ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    ASSERT_EQ(rawSql("SELECT count(*) FROM prefs NOT INDEXED WHERE key = 'coins'"), "2");

    testing::internal::CaptureStderr();
    auto store = SettingsStore::open(dir.path());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(said), 1) << said;
    EXPECT_NE(said.find("3 readable entries"), std::string::npos) << said;
    EXPECT_EQ(setAside(dir.path()).size(), 1u);
    const std::map<std::string, std::string> rescued{{"coins", "600"}, {"days", "1"}, {"date", "Monday, 21 December 2026"}};
    EXPECT_EQ(entries(*store, {"coins", "days", "date"}), rescued);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->saveProblem(), "");

    store->set("coins", "900");
    store.reset();
    EXPECT_EQ(rawSql("PRAGMA integrity_check"), "ok");
    testing::internal::CaptureStderr();
    EXPECT_EQ(*SettingsStore::open(dir.path())->get("coins"), "900");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A store file holding Coins 4200; with `unknownWriteVersion`, its header names a write version no
// SQLite ever wrote (SQLite would open the file for reading only, in this and every later session).
// The file's bytes.
std::string storeWithCoins(const std::string& dir, bool unknownWriteVersion) {
    const std::string path = dir + "/prefs.sqlite3";
    {
        auto store = SettingsStore::open(dir);
        store->set("Coins", "4200");
    }
    std::string bytes = readFile(path);
    if (unknownWriteVersion) {
        bytes[18] = 3;
        writeFile(path, bytes);
    }
    return bytes;
}

// Such a header is damage, rescued as any other.
TEST(SettingsStore, AHeaderWithAnUnknownWriteVersionIsRescued) {
    TempDir dir;
    const std::string bytes = storeWithCoins(dir.path(), true);
    testing::internal::CaptureStderr();
    auto store = SettingsStore::open(dir.path());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(said), 1) << said;
    EXPECT_EQ(*store->get("Coins"), "4200");
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->saveProblem(), "");
    store->set("Coins", "4300");
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Landed);
    store.reset();
    const auto aside = setAside(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), bytes);
    testing::internal::CaptureStderr();
    store = SettingsStore::open(dir.path());  // and the next session opens it as it should
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(*store->get("Coins"), "4300");
}

// One write error while a fresh store opens: the changes wait and land at the next commit, as after
// a failed commit, instead of the whole session staying in memory.
TEST(SettingsStore, ATransientWriteErrorWhileTheStoreOpensIsTriedAgainAtTheNextCommit) {
    for (const int code : {SQLITE_IOERR_WRITE, SQLITE_FULL}) {
        SCOPED_TRACE(code);
        TempDir dir;
        std::unique_ptr<SettingsStore> store;
        testing::internal::CaptureStderr();
        {
            FaultyVfs faulty(1, code);
            store = SettingsStore::open(dir.path());
            EXPECT_EQ(FaultyVfs::failuresLeft(), 0);  // the open did meet the error
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_TRUE(store->persistent());
        store->set("Coins", "1200");  // the frame's writes: a gift
        store->set("DaysCount", "1");
        EXPECT_EQ(store->commit(), SettingsStore::Commit::Landed);
        EXPECT_EQ(store->saveProblem(), "");
        store.reset();
        auto again = SettingsStore::open(dir.path(), SettingsStore::Access::Read);
        EXPECT_EQ(entries(*again, {"Coins", "DaysCount"}),
                  (std::map<std::string, std::string>{{"Coins", "1200"}, {"DaysCount", "1"}}));
    }
}

// An existing store keeps what it holds while the retry waits; errors that go on are said once and
// show the notice, and the changes land once the writes work again.
TEST(SettingsStore, AnOpenThatKeepsFailingKeepsTheChangesPending) {
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        store->set("Coins", "700");
    }
    fs::remove(dir.path() + "/prefs.sqlite3-wal");
    fs::remove(dir.path() + "/prefs.sqlite3-shm");
    // A store in rollback-journal mode writes its header at open when it is switched to WAL.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::unique_ptr<SettingsStore> store;
    testing::internal::CaptureStderr();
    {
        FaultyVfs faulty(1000, SQLITE_IOERR_WRITE);
        store = SettingsStore::open(dir.path());
        EXPECT_EQ(*store->get("Coins"), "700");
        store->set("Coins", "900");
        EXPECT_EQ(store->commit(), SettingsStore::Commit::Failed);
        EXPECT_EQ(store->saveProblem(), "Progress cannot be saved");
        EXPECT_EQ(store->commit(), SettingsStore::Commit::Failed);  // not tried again in the same second
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(said), 1) << said;
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->saveProblem(), "");
    store.reset();
    EXPECT_EQ(entries(*SettingsStore::open(dir.path(), SettingsStore::Access::Read), {"Coins"}),
              (std::map<std::string, std::string>{{"Coins", "900"}}));
}

TEST(SettingsStore, OneWriterPerDataDirectoryAndItsStrayFilesCleaned) {
    TempDir dir;
    writeFile(dir.path() + "/prefs.sqlite3.rescue", "half a rescue");
    auto writer = SettingsStore::open(dir.path());
    EXPECT_FALSE(fs::exists(dir.path() + "/prefs.sqlite3.rescue"));
    writer->set("Coins", "1");
    writer->commit();

    auto second = SettingsStore::open(dir.path());
    EXPECT_TRUE(second->inUse());
    EXPECT_FALSE(second->persistent());
    EXPECT_EQ(second->size(), 0u);
    auto reader = SettingsStore::open(dir.path(), SettingsStore::Access::Read);
    EXPECT_FALSE(reader->inUse());
    EXPECT_EQ(*reader->get("Coins"), "1");
    writer.reset();
    EXPECT_FALSE(SettingsStore::open(dir.path())->inUse());
}

// A small file system of the test's own (where it runs as root), and the store on it.
class MountedStore : public SmallMount {
protected:
    std::map<std::string, std::string> onFile(const std::vector<std::string>& keys) {
        return entries(*SettingsStore::open(mountPoint, SettingsStore::Access::Read), keys);
    }
};

TEST_F(MountedStore, AFullDiskKeepsAPurchaseWholeOrAbsentAndSavesOnceThereIsRoom) {
    ASSERT_TRUE(mountTmpfs("512k")) << std::strerror(errno);
    auto store = SettingsStore::open(mountPoint);
    store->set("Coins", "5000");
    ASSERT_EQ(store->commit(), SettingsStore::Commit::Landed);
    fill();

    testing::internal::CaptureStderr();
    store->set("Coins", "4000");  // a purchase: the price and the level
    store->set("m_LvL", "1");
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Failed);
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Failed);  // the next frame does not try again at once
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(store->saveProblem(), "Progress cannot be saved");
    EXPECT_EQ(*store->get("m_LvL"), "1");
    EXPECT_EQ(onFile({"Coins", "m_LvL"}), (std::map<std::string, std::string>{{"Coins", "5000"}}));

    fs::remove(mountPoint + "/filler");
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->saveProblem(), "");
    EXPECT_EQ(onFile({"Coins", "m_LvL"}), (std::map<std::string, std::string>{{"Coins", "4000"}, {"m_LvL", "1"}}));

    // A start on the full disk still shows everything saved.
    store.reset();
    fill();
    testing::internal::CaptureStderr();
    store = SettingsStore::open(mountPoint);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries(*store, {"Coins", "m_LvL"}), (std::map<std::string, std::string>{{"Coins", "4000"}, {"m_LvL", "1"}}));
    store->set("Coins", "3000");
    store->commit();
    EXPECT_EQ(store->saveProblem(), "Progress cannot be saved");
}

// Nothing can be written there: the session plays on what the file holds, in memory, and the file
// stays as it is, its header damaged or not (a rescue needs a file to write).
TEST_F(MountedStore, AReadOnlyDataDirectoryIsLoadedAndLeftAsItIs) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "a damaged header" : "an intact file");
        const std::string source = dir.path() + (damaged ? "/damaged" : "/intact");
        const std::string bytes = storeWithCoins(source, damaged);
        ASSERT_EQ(mount(source.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        ASSERT_EQ(mount(nullptr, mountPoint.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        {
            testing::internal::CaptureStderr();
            auto store = SettingsStore::open(mountPoint);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(lineCount(said), 1) << said;
            EXPECT_EQ(entries(*store, {"Coins"}), (std::map<std::string, std::string>{{"Coins", "4200"}}));
            EXPECT_FALSE(store->persistent());
            EXPECT_EQ(store->saveProblem(), "Progress cannot be saved");
        }
        EXPECT_EQ(readFile(mountPoint + "/prefs.sqlite3"), bytes);
        EXPECT_TRUE(setAside(mountPoint).empty());
        ASSERT_EQ(umount(mountPoint.c_str()), 0) << std::strerror(errno);
    }
}

// A fresh data directory on a full disk: the first writes wait, and land once there is room.
TEST_F(MountedStore, AFullDiskWhileAFreshStoreOpensSavesOnceThereIsRoom) {
    ASSERT_TRUE(mountTmpfs("512k")) << std::strerror(errno);
    fill();
    testing::internal::CaptureStderr();
    auto store = SettingsStore::open(mountPoint + "/lanerun");
    EXPECT_TRUE(store->persistent());
    store->set("Coins", "300");
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Failed);
    EXPECT_EQ(store->saveProblem(), "Progress cannot be saved");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(said), 1) << said;
    fs::remove(mountPoint + "/filler");
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->saveProblem(), "");
    store.reset();
    EXPECT_EQ(entries(*SettingsStore::open(mountPoint + "/lanerun", SettingsStore::Access::Read), {"Coins"}),
              (std::map<std::string, std::string>{{"Coins", "300"}}));
}

TEST(SettingsStore, TheDataDirectoryAndItsFilesAreTheUsersAlone) {
    auto mode = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
    TempDir dir;
    const std::string data = dir.path() + "/lanerun";
    {
        auto store = SettingsStore::open(data);
        store->set("Coins", "1");
        ASSERT_EQ(store->commit(), SettingsStore::Commit::Landed);
        EXPECT_EQ(mode(data), fs::perms::owner_all);
        for (const char* f : {"/prefs.sqlite3", "/prefs.sqlite3-wal", "/prefs.sqlite3-shm"})
            EXPECT_EQ(mode(data + f), fs::perms::owner_read | fs::perms::owner_write) << f;
    }
    // What an earlier build left open to every user is tightened when the game opens it.
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    writeFile(data + "/device-id", "my-phone\n");
    for (const char* f : {"/prefs.sqlite3", "/device-id"})
        fs::permissions(data + f,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    SettingsStore::open(data);
    EXPECT_EQ(mode(data), fs::perms::owner_all);
    for (const char* f : {"/prefs.sqlite3", "/device-id"})
        EXPECT_EQ(mode(data + f), fs::perms::owner_read | fs::perms::owner_write) << f;

    // A directory that holds more than the game's files (a home directory given as the data
    // directory) keeps its mode.
    const std::string shared = dir.path() + "/home";
    fs::create_directory(shared);
    writeFile(shared + "/notes.txt", "mine");
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    SettingsStore::open(shared);
    EXPECT_EQ(mode(shared), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(mode(shared + "/prefs.sqlite3"), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(SettingsStore, UnusableFileLeavesTheStoreInMemory) {
    TempDir dir;
    fs::create_directory(dir.path() + "/prefs.sqlite3");  // a directory where the file should be
    writeFile(dir.path() + "/not-a-dir", "x");
    for (const std::string& dataDir : {dir.path(), dir.path() + "/not-a-dir/lanerun"}) {
        testing::internal::CaptureStderr();
        auto store = SettingsStore::open(dataDir);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_FALSE(store->persistent());
        store->set("a", "1");  // the game goes on
        EXPECT_EQ(*store->get("a"), "1");
    }
    EXPECT_TRUE(fs::is_directory(dir.path() + "/prefs.sqlite3"));
    EXPECT_TRUE(setAside(dir.path()).empty());
}

TEST(SettingsStore, CurrentIsInMemoryUnlessOneIsMadeCurrent) {
    EXPECT_FALSE(SettingsStore::current().persistent());
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        SettingsStore::makeCurrent(store.get());
        EXPECT_EQ(&SettingsStore::current(), store.get());
    }
    EXPECT_FALSE(SettingsStore::current().persistent());  // a destroyed store stops being current
}

// A child process writes and commits in a loop and reports each commit that landed through a pipe; it is killed
// at a random moment, and every reported write must be in the file, which must still open cleanly.
TEST(SettingsStore, WritesThatReturnedSurviveAKill) {
    TempDir dir;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    constexpr int kRounds = 120;
    constexpr long long kPerRound = 1'000'000;
    constexpr int kKeys = 16;
    std::map<std::string, long long> reported;  // the last reported value of each key, over all rounds

    for (int round = 1; round <= kRounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            auto store = SettingsStore::open(dir.path());
            if (!store->persistent()) _exit(3);
            for (long long n = 0;; ++n) {
                const long long value = round * kPerRound + n;  // grows with every write, over all rounds
                store->set("k" + std::to_string(n % kKeys), std::to_string(value));
                if (store->commit() != SettingsStore::Commit::Landed) _exit(5);
                if (write(pipeFds[1], &value, sizeof value) != sizeof value) _exit(4);
            }
        }
        close(pipeFds[1]);
        long long value;
        const auto note = [&] { reported["k" + std::to_string(value % kPerRound % kKeys)] = value; };
        // Every other round kills only after a first commit has landed, so that a slow machine (a
        // sanitizer build under load can spend the whole pause opening the store) still kills
        // writers between commits; the other rounds also kill while the store opens.
        if (round % 2 == 0 && read(pipeFds[0], &value, sizeof value) == sizeof value) note();
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
        while (read(pipeFds[0], &value, sizeof value) == sizeof value) note();
        close(pipeFds[0]);

        testing::internal::CaptureStderr();
        auto store = SettingsStore::open(dir.path());
        ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << "round " << round;
        ASSERT_TRUE(store->persistent());
        for (const auto& [key, last] : reported) {
            const std::string* stored = store->get(key);
            ASSERT_NE(stored, nullptr) << key << " lost in round " << round;
            EXPECT_GE(std::stoll(*stored), last) << key << " lost its last write in round " << round;
        }
    }
    EXPECT_FALSE(reported.empty());
    EXPECT_TRUE(setAside(dir.path()).empty());
}

}  // namespace
