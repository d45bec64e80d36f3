/*
 * Prepares what surrounds the game: it locates and checks the settings, picks the data directory,
 * and opens the saved state and the local service kept there. Settings come first, because
 * openSavedState takes them to configure ProtectedPrefs before it opens a store. The store and the
 * service are each made current through a raw pointer while the caller receives the owning one, so
 * the caller's object decides how long they stay usable.
 */
#include "app/AppSupport.h"

#include "meta/ProtectedPrefs.h"
#include "meta/SavedKeys.h"
#include "platform/core/NumberText.h"
#include "platform/services/DeviceId.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string settingsPath(const std::string& configOption) {
    if (!configOption.empty()) return configOption;
    std::error_code ec;
    // The link names the running binary, so the result does not depend on the working directory.
    // Only the fallback for an unreadable link is relative to it.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "settings.json";
    return (exe.parent_path() / "settings.json").string();
}

// Every setting the game reads, with its kind; checked once at start so a bad one stops the game there.
static void checkSettings(const Settings& s) {
    for (const char* k : {"prefs.secret_key", "prefs.des_key_hex", "prefs.des_iv_hex", "gift.time_service_url",
                          "gift.time_service_user", "menu.store_url", "menu.privacy_url", "gps.leaderboard_top_craglane",
                          "gps.achievement_treasure_chest", "gps.achievement_big_bang", "gps.achievement_diamond_pickaxe",
                          "gps.achievement_watermelons_harvest", "gps.achievement_birthday", "gps.achievement_savior",
                          "gps.achievement_chickens_paty", "gps.achievement_crafting_warrior"})
        (void)s.text(k);
    (void)s.flag("ads.enabled");
    // Zero passes; -1 throws with the key's name in the message.
    for (const char* k : {"ads.load_delay_s", "ads.min_interval_s", "ads.first_session_grace_s"})
        if (s.number(k) < 0) throw SettingsError(std::string("setting ") + k + " must not be negative");
    (void)s.flag("gift.use_online_time");
    // The game's server is optional: none, or an http(s) address.
    if (s.has("server.url")) {
        const std::string url = s.text("server.url");
        if (!url.empty() && url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
            throw SettingsError("setting server.url must be empty or an http:// or https:// address");
    }
}

std::string serverUrl(const Settings& s) { return s.has("server.url") ? s.text("server.url") : std::string(); }

Settings loadSettings(const std::string& configOption) {
    Settings s = Settings::load(settingsPath(configOption));
    checkSettings(s);
    return s;
}

std::string defaultDataDir() {
    // A variable that is set but empty counts as unset. With neither variable usable, the
    // directory falls under the system's temporary one.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "lanerun").string();
    if (const char* home = std::getenv("HOME"); home && *home) return (fs::path(home) / ".local/share/lanerun").string();
    return (fs::temp_directory_path() / "lanerun").string();
}

std::unique_ptr<SettingsStore> openSavedState(const Settings& settings, const std::string& dataDir,
                                              SettingsStore::Access access) {
    ProtectedPrefs::Configure(settings);
    auto store = SettingsStore::open(dataDir, access);
    // Thrown before makeCurrent, so a refused store never becomes the current one.
    if (store->inUse())
        throw SavedStateInUse("the data directory " + dataDir + " is in use by another lanerun; close it first");
    SettingsStore::makeCurrent(store.get());
    // The identifier the store's rows were made with: an identifier opens them when a key of the
    // registry is found under it. A store that can be written keeps it (made the first time); when
    // none opens its rows, the store is left as it is and the session plays in memory.
    auto opens = [](const std::string& id) {
        // Each trial replaces the current identifier and leaves it set, whether or not it matched.
        DeviceId::setCurrent(id);
        const auto keys = SavedKeys::all();
        return std::any_of(keys.begin(), keys.end(),
                           [](const SavedKey& k) { return ProtectedPrefs::HasKey(std::string(k.key)); });
    };
    const bool writes = store->persistent();
    const auto id = DeviceId::find(dataDir, store->size() > 0, opens, writes);
    // Settles the identifier after the trials, whichever ran last; without a match the fixed one
    // applies.
    DeviceId::setCurrent(id.value_or(std::string(DeviceId::fixed)));
    if (!id && writes) store->keepInMemory("the saves in " + dataDir + " cannot be opened");
    return store;
}

std::unique_ptr<GameService> openGameService(const std::string& dataDir) {
    auto service = GameService::open(dataDir);
    GameService::makeCurrent(service.get());
    return service;
}

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "lanerun-XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the writable buffer. It returns null on failure,
    // and path_ is then the shared temporary directory itself.
    if (char* p = mkdtemp(tmpl.data())) path_ = p;
    else path_ = fs::temp_directory_path().string();
}

TempDir::~TempDir() {
    std::error_code ec;
    // Filesystem errors go into ec instead of being thrown out of the destructor.
    if (path_.find("lanerun-") != std::string::npos) fs::remove_all(path_, ec);
}

void writeSavedValue(const std::string& key, SavedType type, const std::string& value) {
    switch (type) {
    case SavedType::Int: ProtectedPrefs::SetInt(key, *NumberText::parseInt(value)); break;
    case SavedType::Float: ProtectedPrefs::SetFloat(key, *NumberText::parseFloat(value)); break;
    case SavedType::Text: ProtectedPrefs::SetString(key, value); break;
    }
}
