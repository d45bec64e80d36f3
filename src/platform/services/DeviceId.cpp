/*
 * Finds the identifier that the store's saves were written under, or makes one for a store without
 * rows, and keeps it in two files. The candidates are read from the file and its copy, then chosen
 * by asking the caller's test or, without rows, by order. Writing starts only once the choice is
 * made, so a store whose rows no candidate opens leaves both files' contents alone. The identifier
 * reported to the rest of the program is separate state, which find() does not set.
 */
#include "platform/services/DeviceId.h"

#include "platform/core/FileSync.h"
#include "platform/store/Crypto.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The identifier a file holds: its first line without surrounding white space.
std::string idIn(const std::string& text) {
    // Without a line end find() gives npos, and substr() then takes the whole text.
    const std::string line = text.substr(0, text.find('\n'));
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
}

bool holdsAnId(const std::string& text) { return !idIn(text).empty(); }

// Each byte gives two digits, high half first: 0xa7 becomes "a7", so 16 bytes make 32 digits.
std::string randomId() {
    std::uint8_t raw[16];
    Crypto::randomBytes(raw);
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (std::uint8_t b : raw) {
        id += digits[b >> 4];
        id += digits[b & 0xf];
    }
    return id;
}

void say(const std::string& line) { std::fprintf(stderr, "lanerun: %s\n", line.c_str()); }

}  // namespace

// Created at the first call and shared by current() and setCurrent(). A reference got from
// current() therefore shows a later change too.
static std::string& currentId() {
    static std::string id = DeviceId::fixed;
    return id;
}

const std::string& DeviceId::current() { return currentId(); }
void DeviceId::setCurrent(std::string id) { currentId() = std::move(id); }

std::optional<std::string> DeviceId::find(const std::string& dataDir, bool storeHasRows, const Opens& opens, bool write) {
    KeptFile file((fs::path(dataDir) / "device-id").string());
    if (write) {
        removeStrayTemporaries(dataDir, "device-id");
        removeStrayTemporaries(dataDir, "device-id.copy");
    }
    const KeptFile::Copy main = file.readMain(holdsAnId);
    const KeptFile::Copy copy = file.readCopy(holdsAnId);
    std::vector<std::string> ids;
    if (main.good()) ids.push_back(idIn(main.text));
    // The copy is a candidate only when it differs, so the same identifier is not tried twice.
    if (copy.good() && (ids.empty() || idIn(copy.text) != ids.front())) ids.push_back(idIn(copy.text));

    std::optional<std::string> id;
    if (!storeHasRows) {
        if (!ids.empty()) id = ids.front();
    } else {
        for (const std::string& candidate : ids) {
            if (opens(candidate)) {
                id = candidate;
                break;
            }
        }
    }
    // Returns before anything is written, even with write set: a new identifier could not open the
    // rows already there.
    if (!id && storeHasRows) {
        std::string why = ids.empty() ? "neither " + file.path() + " nor its copy holds a device identifier"
                                      : "no device identifier kept in " + file.path() + " or its copy opens them";
        if (main.state == KeptFile::Copy::State::Unreadable) why += " (" + file.path() + ": " + main.error + ")";
        say("the saved state in " + dataDir + " holds saves, but " + why + "; they are left as they are");
        return std::nullopt;
    }
    // A read-only call ends here, with nothing when a store without rows has no identifier yet.
    if (!write) return id;
    const bool fresh = !id;
    if (fresh) id = randomId();

    // Both copies hold it from now on; a file that held something else is kept for a look first.
    const std::string text = *id + "\n";
    bool kept = main.good() && idIn(main.text) == *id;
    if (!kept) {
        std::string aside;
        // A missing or empty file has nothing worth keeping aside.
        if (main.state != KeptFile::Copy::State::Missing && main.state != KeptFile::Copy::State::Empty) {
            aside = keepAside(file.path());
            if (!aside.empty())
                say(file.path() + " held " + (main.good() ? "an identifier that opens none of the saves" : "no identifier") +
                    "; kept as " + aside);
        }
        std::string error;
        // A file with other content is overwritten only if it was first kept aside under some
        // name; otherwise it stays and kept is false.
        kept = (main.state == KeptFile::Copy::State::Missing || main.state == KeptFile::Copy::State::Empty ||
                !aside.empty()) &&
               writeWhole(file.path(), text, &error);
        if (!kept && !error.empty()) say(error);
    }
    // Tried even when the main file could not be written, since one place is enough to find the
    // identifier again.
    const bool copyKept = (copy.good() && idIn(copy.text) == *id) || writeWhole(file.copyPath(), text);
    // Only a fresh identifier is given up here. One that was found is still returned when a
    // rewrite fails.
    if (fresh && !kept && !copyKept) {
        say("a new device identifier cannot be kept in " + dataDir +
            "; what this session saves would not be found again, so it is kept in memory only");
        return std::nullopt;
    }
    return id;
}
