// Opening a store file of any content: the store opens (rescuing what it can, going on empty, or in
// memory), takes a write, and a write that landed is there when it opens again. (Run it with
// -close_fd_mask=2: the store says on stderr what it found in each file.)
#include "platform/store/SettingsStore.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A directory of this process's own, on a memory file system where there is one; removed at exit.
const std::string& workDir() {
    static const std::string* dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto* path = new std::string((base / "lanerun-fuzz-store-XXXXXX").string());
        if (!mkdtemp(path->data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*dir, ec);
        });
        return path;
    }();
    return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& dir = workDir();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    {
        std::ofstream out(dir + "/prefs.sqlite3", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bool landed = false;
    {
        auto store = SettingsStore::open(dir);
        store->set("after", "1");
        landed = store->commit() == SettingsStore::Commit::Landed;
    }
    // A write that landed is in the file the next start opens.
    auto again = SettingsStore::open(dir);
    const std::string* after = again->get("after");
    if (landed && (!after || *after != "1")) std::abort();
    return 0;
}
