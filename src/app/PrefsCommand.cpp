// lanerun prefs: reads and writes saved state through the game's protected store.
#include "app/AppSupport.h"
#include "app/Options.h"
#include "meta/ProtectedPrefs.h"
#include "meta/SavedKeys.h"
#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int kFailed = 1;    // the key is not set, or the saved state cannot be used
constexpr int kBadInput = 2;  // a wrong type or an unparsable value: nothing is written

void complain(const std::string& message) { std::fprintf(stderr, "lanerun prefs: %s\n", message.c_str()); }

// The value of a present entry as text, or nothing when it cannot be read as `type`. A reading gives
// the caller's default for an unreadable entry, so two readings with different defaults tell such an
// entry from one that holds the default.
std::optional<std::string> readValue(const std::string& key, SavedType type) {
    switch (type) {
    case SavedType::Int: {
        const std::int32_t a = ProtectedPrefs::GetInt(key, 0), b = ProtectedPrefs::GetInt(key, 1);
        if (a != b) return std::nullopt;
        return NumberText::formatInt(a);
    }
    case SavedType::Float: {
        const float a = ProtectedPrefs::GetFloat(key, 0), b = ProtectedPrefs::GetFloat(key, 1);
        if (a != b && !(std::isnan(a) && std::isnan(b))) return std::nullopt;
        return NumberText::formatFloat(a);
    }
    case SavedType::Text: {
        std::string a = ProtectedPrefs::GetString(key, ""), b = ProtectedPrefs::GetString(key, "-");
        if (a != b) return std::nullopt;
        return a;
    }
    }
    return std::nullopt;
}

// Checks what the command line asks for before anything is opened; the complaint, or nothing. A key
// of the registry has its type there; any other key needs --type.
std::optional<std::string> badRequest(const PrefsOptions& o, std::optional<SavedType>& type) {
    if (o.command != "get" && o.command != "set") return std::nullopt;
    const SavedKey* known = SavedKeys::find(o.key);
    if (o.type.empty()) {
        if (!known) return o.key + " is not one of the game's saved keys: give its --type (int, float or text)";
        type = known->type;
    } else {
        type = SavedKeys::parseType(o.type);
        if (!type) return "--type must be int, float or text, not \"" + o.type + "\"";
        if (known && known->type != *type)
            return o.key + " is saved as " + std::string(SavedKeys::typeName(known->type)) + ", not " + o.type;
    }
    if (o.command == "set") {
        if (*type == SavedType::Int && !NumberText::parseInt(o.value)) return "\"" + o.value + "\" is not a 32-bit integer";
        if (*type == SavedType::Float && !NumberText::parseFloat(o.value))
            return "\"" + o.value + "\" is not a number in the float range (\".\" as decimal point)";
    }
    return std::nullopt;
}

}  // namespace

int runPrefs(const PrefsOptions& o) {
    if (o.command.empty()) {
        complain("a subcommand is needed: list, get, set, delete or clear");
        return kBadInput;
    }
    std::optional<SavedType> type;
    if (auto complaint = badRequest(o, type)) {
        complain(o.command == "set" ? *complaint + "; nothing written" : *complaint);
        return kBadInput;
    }
    if (!o.key.empty() && !SavedKeys::find(o.key)) complain("note: " + o.key + " is not one of the game's saved keys");

    // list and get only read, beside a running game if need be; the others write, and only when no
    // other program writes the data directory.
    const bool writes = o.command == "set" || o.command == "delete" || o.command == "clear";
    const std::string dataDir = o.common.dataDir.empty() ? defaultDataDir() : o.common.dataDir;
    std::unique_ptr<SettingsStore> store;
    try {
        store = openSavedState(loadSettings(o.common.configFile), dataDir,
                               writes ? SettingsStore::Access::Write : SettingsStore::Access::Read);
    } catch (const SettingsError& e) {
        complain(e.what());
        return kFailed;
    } catch (const SavedStateInUse& e) {
        complain(std::string(e.what()) + "; nothing written");
        return kFailed;
    }
    if (!store->readable() || (writes && !store->persistent())) {
        complain(writes ? "the saved state cannot be written; nothing written" : "the saved state cannot be read");
        return kFailed;
    }
    // A change counts only once it is in the file.
    auto saved = [&] {
        if (store->save()) return 0;
        complain("the change did not reach the saved state in " + dataDir);
        return kFailed;
    };

    if (o.command == "list") {
        for (const SavedKey& k : SavedKeys::all()) {
            const std::string key(k.key);
            if (!ProtectedPrefs::HasKey(key)) continue;
            if (auto value = readValue(key, k.type))
                std::printf("%s %s %s\n", key.c_str(), std::string(SavedKeys::typeName(k.type)).c_str(), value->c_str());
            else complain(key + " is present but cannot be read as " + std::string(SavedKeys::typeName(k.type)));
        }
        return 0;
    }
    if (o.command == "clear") {
        ProtectedPrefs::DeleteAll();
        return saved();
    }
    if (o.command == "set") {
        writeSavedValue(o.key, *type, o.value);
        return saved();
    }
    if (!ProtectedPrefs::HasKey(o.key)) {
        complain(o.key + " is not set");
        return kFailed;
    }
    if (o.command == "delete") {
        ProtectedPrefs::DeleteKey(o.key);
        return saved();
    }
    const auto value = readValue(o.key, *type);  // get
    if (!value) {
        complain(o.key + " is present but cannot be read as " + std::string(SavedKeys::typeName(*type)));
        return kFailed;
    }
    std::printf("%s\n", value->c_str());
    return 0;
}
