// The settings store on its file: write-through, damaged and unusable files, crashes of the writer,
// and the device identifier beside it.
#include "app/AppSupport.h"
#include "platform/DeviceId.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are, so damaged files can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content; writing an empty string leaves a file of no length.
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

// Missing keys are left out of the result, so a comparison tells a deleted key from one stored
// with an empty value.
std::map<std::string, std::string> entries(SettingsStore& s, const std::vector<std::string>& keys) {
    std::map<std::string, std::string> m;
    for (const auto& k : keys)
        if (const std::string* v = s.get(k)) m[k] = *v;
    return m;
}

// A warning ends with one newline, so this counts the messages written to stderr.
int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(SettingsStore, ChangesLandTogetherAtCommit) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    ASSERT_TRUE(store->persistent());
    int landed = 0;
    store->onCommit = [&] { ++landed; };
    // Opens a second, read-only store on every call. It has no share in the first one's pending
    // changes, so it shows just what has reached the file.
    auto onFile = [&] { return entries(*SettingsStore::open(dir.path(), SettingsStore::Access::Read),
                                       {"a", "b", "c", "it's; DROP TABLE prefs; --"}); };
    // One batch with the awkward cases: a key written twice, where the last value counts, a key
    // set and deleted before it lands, an empty value, and a key full of SQL that must be stored
    // as plain text.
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
    // With nothing pending there is no commit to report, so the callback count stays at 1.
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Nothing);
    EXPECT_EQ(landed, 1);

    // The file itself: the table the tools rely on, in WAL mode.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir.path() + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::vector<std::string> rows;
    // Called once for each row; it appends the columns to one flat list, so the three statements
    // below give four strings in order. Returning 0 tells SQLite to go on.
    auto collect = [](void* out, int n, char** values, char**) {
        for (int i = 0; i < n; ++i) static_cast<std::vector<std::string>*>(out)->push_back(values[i] ? values[i] : "NULL");
        return 0;
    };
    sqlite3_exec(db, "SELECT sql FROM sqlite_master WHERE name = 'prefs'; PRAGMA journal_mode;"
                     "SELECT key, value FROM prefs WHERE key = 'a'", collect, &rows, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(rows, (std::vector<std::string>{"CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)", "wal",
                                              "a", "3"}));

    // Closing lands what is pending; deleteAll empties the file.
    store->set("d", "4");
    // Destroying the store commits the pending key. The file then holds a, c, the quoted key and
    // d, which makes four.
    store.reset();
    EXPECT_EQ(SettingsStore::open(dir.path())->size(), 4u);
    store = SettingsStore::open(dir.path());
    // Clears what was there before it, while the write that follows still counts: both land in the
    // same save. The lookup above does not ask for e, so e is checked on its own.
    store->deleteAll();
    store->set("e", "5");
    EXPECT_TRUE(store->save());
    EXPECT_EQ(onFile(), (std::map<std::string, std::string>{}));
    EXPECT_EQ(*SettingsStore::open(dir.path(), SettingsStore::Access::Read)->get("e"), "5");
}

// Another program holding the write lock costs a commit no time: the changes wait for a later one.
TEST(SettingsStore, ALockHeldElsewhereDefersTheCommit) {
    TempDir dir;
    auto store = SettingsStore::open(dir.path());
    store->set("Coins", "1");
    // Lands a first value, so that the file exists with its table before the other connection
    // locks it.
    ASSERT_EQ(store->commit(), SettingsStore::Commit::Landed);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() + "/prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // An immediate transaction takes the write lock at once; a plain BEGIN would wait for its
    // first write and leave the store free to commit.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->set("Coins", "2");
    store->set("Level", "1");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));  // no busy wait at all
    EXPECT_EQ(*store->get("Coins"), "2");
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(store->saveProblem(), "");  // a lock is no failure
    // Releases the lock. The same pending changes then land without being set again.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(store->commit(), SettingsStore::Commit::Landed);
    EXPECT_EQ(entries(*SettingsStore::open(dir.path(), SettingsStore::Access::Read), {"Coins", "Level"}),
              (std::map<std::string, std::string>{{"Coins", "2"}, {"Level", "1"}}));
}

TEST(SettingsStore, UnreadableFileIsKeptAsideAndTheGameGoesOnEmpty) {
    const auto garbage = [](const std::string& path) { writeFile(path, std::string(5000, 'x')); };
    // The first 100 bytes are SQLite's file header. Opening for both reading and writing keeps the
    // rest of the file, where writing alone would truncate it.
    const auto zeroedHeader = [](const std::string& path) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.write(std::string(100, '\0').data(), 100);
    };
    // Starts 8 bytes into the second page of 4096 bytes and ends at byte 7104, before the third.
    // The header stays valid, so the damage shows when the page is read and not from the file's
    // first bytes.
    const auto damagedPage = [](const std::string& path) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096 + 8);
        f.write(std::string(3000, '\xaa').data(), 3000);
    };
    // The plus turns each lambda into a plain function pointer; without it the three would have
    // different types and could not share one list.
    for (const auto& damage : {+garbage, +zeroedHeader, +damagedPage}) {
        TempDir dir;
        const std::string path = dir.path() + "/prefs.sqlite3";
        {
            auto store = SettingsStore::open(dir.path());
            // Twenty thousand bytes of values need several pages, so the second page exists and is
            // in use when it is overwritten.
            for (int i = 0; i < 200; ++i) store->set("key" + std::to_string(i), std::string(100, 'v'));
        }  // closing folds the WAL into the file
        damage(path);
        // Read after the damage and before the store opens the file, to prove that the copy set
        // aside is the damaged file byte for byte.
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

        // The replacement must be an ordinary store: its value survives a reopening that prints
        // nothing and sets no second file aside.
        store->set("after", "1");
        store.reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(*SettingsStore::open(dir.path())->get("after"), "1");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(setAside(dir.path()).size(), 1u);
    }
}

TEST(SettingsStore, UnusableFileLeavesTheStoreInMemory) {
    TempDir dir;
    fs::create_directory(dir.path() + "/prefs.sqlite3");  // a directory where the file should be
    writeFile(dir.path() + "/not-a-dir", "x");
    // Two ways to fail: the file's name is taken by a directory, and the data directory cannot be
    // created because its parent is a regular file.
    for (const std::string& dataDir : {dir.path(), dir.path() + "/not-a-dir/lanerun"}) {
        testing::internal::CaptureStderr();
        auto store = SettingsStore::open(dataDir);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lineCount(said), 1) << said;
        EXPECT_FALSE(store->persistent());
        store->set("a", "1");  // the game goes on
        EXPECT_EQ(*store->get("a"), "1");
    }
    // An entry that is no database file is left where it is; setting aside is for damaged files.
    EXPECT_TRUE(fs::is_directory(dir.path() + "/prefs.sqlite3"));
    EXPECT_TRUE(setAside(dir.path()).empty());
}

TEST(SettingsStore, CurrentIsInMemoryUnlessOneIsMadeCurrent) {
    EXPECT_FALSE(SettingsStore::current().persistent());
    TempDir dir;
    {
        auto store = SettingsStore::open(dir.path());
        // Passes a bare pointer, so the test keeps ownership. The destructor has to withdraw it,
        // or current() would refer to a destroyed store after this block.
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
    // Puts the seed into every failure message, so that the same kill delays can be drawn again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    constexpr int kRounds = 120;
    // A value carries its round and its write number. In round 3, write 18 stores 3000018 under
    // k2, and the parent gets the key back as 3000018 % 1000000 % 16 = 2. This holds while a round
    // makes fewer than a million writes.
    constexpr long long kPerRound = 1'000'000;
    constexpr int kKeys = 16;
    std::map<std::string, long long> reported;  // the last reported value of each key, over all rounds

    for (int round = 1; round <= kRounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // No store is open here, since the last round's was destroyed at the end of the loop body.
        // SQLite connections must not be carried across a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            auto store = SettingsStore::open(dir.path());
            // The child leaves through _exit, which skips the test program's own cleanup and exit
            // handlers; the codes tell apart which step failed.
            if (!store->persistent()) _exit(3);
            for (long long n = 0;; ++n) {
                const long long value = round * kPerRound + n;  // grows with every write, over all rounds
                store->set("k" + std::to_string(n % kKeys), std::to_string(value));
                if (store->commit() != SettingsStore::Commit::Landed) _exit(5);
                // Sent after the commit has landed, so whatever arrives in the pipe is a promise
                // the file has to keep.
                if (write(pipeFds[1], &value, sizeof value) != sizeof value) _exit(4);
            }
        }
        // The parent must give up its copy of the writing end. Otherwise the read loop below would
        // wait for more data after the child is dead.
        close(pipeFds[1]);
        // Up to 4 milliseconds, so the kill can hit the opening of the store as well as any point
        // of a write.
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(rng));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
        long long value;
        // What the child wrote before it died stays in the pipe. Values come in the order of
        // writing, so the last one for a key replaces the earlier ones.
        while (read(pipeFds[0], &value, sizeof value) == sizeof value)
            reported["k" + std::to_string(value % kPerRound % kKeys)] = value;
        close(pipeFds[0]);

        testing::internal::CaptureStderr();
        auto store = SettingsStore::open(dir.path());
        ASSERT_EQ(testing::internal::GetCapturedStderr(), "") << "round " << round;
        ASSERT_TRUE(store->persistent());
        for (const auto& [key, last] : reported) {
            const std::string* stored = store->get(key);
            ASSERT_NE(stored, nullptr) << key << " lost in round " << round;
            // Greater is allowed because the kill can fall between a commit and its report. Values
            // grow over all rounds, so a smaller one means that a reported write was lost.
            EXPECT_GE(std::stoll(*stored), last) << key << " lost its last write in round " << round;
        }
    }
    // If every child had died before its first report, the checks above would have had nothing to
    // compare.
    EXPECT_FALSE(reported.empty());
    EXPECT_TRUE(setAside(dir.path()).empty());
}

TEST(DeviceId, MadeOnceAndKept) {
    TempDir dir;
    const std::string id = DeviceId::loadOrCreate(dir.path());
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    // The file ends with a newline that is not part of the identifier, so loading has to strip it
    // again.
    EXPECT_EQ(readFile(dir.path() + "/device-id"), id + "\n");
    EXPECT_EQ(DeviceId::loadOrCreate(dir.path()), id);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no temp file left

    TempDir other;
    EXPECT_NE(DeviceId::loadOrCreate(other.path()), id);
    // An identifier put there by hand is accepted as it is, whatever its length or letters, once
    // the white space at both ends is removed.
    writeFile(other.path() + "/device-id", "  my-phone \r\n");
    EXPECT_EQ(DeviceId::loadOrCreate(other.path()), "my-phone");
    writeFile(other.path() + "/device-id", "");  // holds nothing: a new one replaces it
    const std::string fresh = DeviceId::loadOrCreate(other.path());
    EXPECT_EQ(fresh.size(), 32u);
    // Loading again gives the same value, which shows that the replacement was written to the file
    // and not just returned.
    EXPECT_EQ(DeviceId::loadOrCreate(other.path()), fresh);
}

}  // namespace
