// lanerun prefs: reads and writes saved state through the game's protected store.
#include "app/AppSupport.h"
#include "app/Options.h"
#include "meta/ProtectedPrefs.h"
#include "meta/SavedKeys.h"
#include "platform/NumberText.h"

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

void writeValue(const std::string& key, SavedType type, const std::string& value) {
    switch (type) {
    case SavedType::Int: ProtectedPrefs::SetInt(key, *NumberText::parseInt(value)); break;
    case SavedType::Float: ProtectedPrefs::SetFloat(key, *NumberText::parseFloat(value)); break;
    case SavedType::Text: ProtectedPrefs::SetString(key, value); break;
    }
}

// Checks what the command line asks for before anything is opened; the complaint, or nothing.
std::optional<std::string> badRequest(const PrefsOptions& o, std::optional<SavedType>& type) {
    if (o.command != "get" && o.command != "set") return std::nullopt;
    type = SavedKeys::parseType(o.type);
    if (!type) return "--type must be int, float or text, not \"" + o.type + "\"";
    if (const SavedKey* k = SavedKeys::find(o.key); k && k->type != *type)
        return o.key + " is saved as " + std::string(SavedKeys::typeName(k->type)) + ", not " + o.type;
    if (o.command == "set") {
        if (*type == SavedType::Int && !NumberText::parseInt(o.value))
            return "\"" + o.value + "\" is not a 32-bit integer";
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

    std::unique_ptr<SettingsStore> store;
    try {
        store = openSavedState(loadSettings(o.common.configFile),
                               o.common.dataDir.empty() ? defaultDataDir() : o.common.dataDir);
    } catch (const SettingsError& e) {
        complain(e.what());
        return kFailed;
    }
    if (!store->persistent()) {
        complain("the saved state cannot be used; nothing read or written");
        return kFailed;
    }

    if (o.command == "list") {
        for (const SavedKey& k : SavedKeys::all()) {
            const std::string key(k.key);
            if (!ProtectedPrefs::HasKey(key)) continue;
            if (auto value = readValue(key, k.type))
                std::printf("%s %s %s\n", key.c_str(), std::string(SavedKeys::typeName(k.type)).c_str(), value->c_str());
            else
                complain(key + " is present but cannot be read as " + std::string(SavedKeys::typeName(k.type)));
        }
        return 0;
    }
    if (o.command == "clear") {
        ProtectedPrefs::DeleteAll();
        ProtectedPrefs::Save();
        return 0;
    }
    if (o.command == "set") {
        writeValue(o.key, *type, o.value);
        ProtectedPrefs::Save();
        return 0;
    }
    if (!ProtectedPrefs::HasKey(o.key)) {
        complain(o.key + " is not set");
        return kFailed;
    }
    if (o.command == "delete") {
        ProtectedPrefs::DeleteKey(o.key);
        ProtectedPrefs::Save();
        return 0;
    }
    const auto value = readValue(o.key, *type);  // get
    if (!value) {
        complain(o.key + " is present but cannot be read as " + o.type);
        return kFailed;
    }
    std::printf("%s\n", value->c_str());
    return 0;
}
