// The cost of the protected store's calls, on a store file as the game has it: each call hashes and
// ciphers anew; a write changes memory, and the frame's end commits the frame's writes to SQLite.
#include "app/AppSupport.h"
#include "meta/ProtectedPrefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// An open store in a fresh directory, with "Coins" written.
class OpenStore {
public:
    OpenStore()
        : store_(openSavedState(Settings(nlohmann::json{{"prefs",
                                                         {{"secret_key", "b3nchsecret0ky"},
                                                          {"des_key_hex", "0123456789abcdef"},
                                                          {"des_iv_hex", "fedcba9876543210"}}}}),
                                dir_.path())) {
        ProtectedPrefs::SetInt("Coins", 123456);
    }

    const std::string& dir() const { return dir_.path(); }

private:
    TempDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

}  // namespace

static void BM_GetInt(benchmark::State& state) {
    OpenStore open;
    for (auto _ : state) benchmark::DoNotOptimize(ProtectedPrefs::GetInt("Coins"));
}
BENCHMARK(BM_GetInt);

static void BM_SetInt(benchmark::State& state) {
    OpenStore open;
    std::int32_t coins = 0;
    for (auto _ : state) ProtectedPrefs::SetInt("Coins", ++coins);
}
BENCHMARK(BM_SetInt);

static void BM_HasKey(benchmark::State& state) {
    OpenStore open;
    for (auto _ : state) benchmark::DoNotOptimize(ProtectedPrefs::HasKey("Coins"));
}
BENCHMARK(BM_HasKey);

// A frame with a purchase: two writes, then the frame's commit.
static void BM_FrameCommit(benchmark::State& state) {
    OpenStore open;
    std::int32_t coins = 0;
    for (auto _ : state) {
        ProtectedPrefs::SetInt("Coins", ++coins);
        ProtectedPrefs::SetInt("m_LvL", coins % 5);
        SettingsStore::current().commit();
    }
}
BENCHMARK(BM_FrameCommit);

// The same while another program holds the file's write lock: the commit gives way at once.
static void BM_FrameCommitWhileLocked(benchmark::State& state) {
    OpenStore open;
    sqlite3* other = nullptr;
    sqlite3_open((open.dir() + "/prefs.sqlite3").c_str(), &other);
    sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::int32_t coins = 0;
    for (auto _ : state) {
        ProtectedPrefs::SetInt("Coins", ++coins);
        ProtectedPrefs::SetInt("m_LvL", coins % 5);
        if (SettingsStore::current().commit() != SettingsStore::Commit::Busy)
            state.SkipWithError("the commit did not give way");
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}
BENCHMARK(BM_FrameCommitWhileLocked);
