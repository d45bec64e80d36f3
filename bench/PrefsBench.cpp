// The cost of the protected store's calls, on a store file as the game has it: each call hashes and
// ciphers anew; a write also goes through to SQLite.
#include "app/AppSupport.h"
#include "meta/ProtectedPrefs.h"

#include <benchmark/benchmark.h>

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
