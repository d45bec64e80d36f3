// src/app/AppSupport.h: what every subcommand needs around the game: settings and the data directory.
#pragma once

#include "meta/SavedKeys.h"
#include "platform/services/GameService.h"
#include "platform/store/Settings.h"
#include "platform/store/SettingsStore.h"

#include <memory>
#include <stdexcept>
#include <string>

// Saves a value given as text as the type it is kept as; the text must read as that type.
void writeSavedValue(const std::string& key, SavedType type, const std::string& value);

// The settings file: --config, else settings.json beside the running binary.
std::string settingsPath(const std::string& configOption);
// Loads and checks every setting the game needs; throws SettingsError naming the first bad one.
Settings loadSettings(const std::string& configOption);
// The game's server (the setting server.url), or empty for none.
std::string serverUrl(const Settings& settings);
// The player's data directory: --data-dir, else $XDG_DATA_HOME/lanerun, else ~/.local/share/lanerun.
std::string defaultDataDir();
// Another program writes the data directory (it holds the directory's lock).
struct SavedStateInUse : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The saved state of a data directory, for the game and the tools: configures ProtectedPrefs from the
// settings (throws SettingsError naming a bad prefs setting, before anything is opened), opens its
// settings store as the current one, for as long as the returned store lives, and takes the device
// identifier kept there. A writer holds the directory's lock while the store lives and throws
// SavedStateInUse when another program holds it; a reader writes nothing, not even the identifier.
std::unique_ptr<SettingsStore> openSavedState(const Settings& settings, const std::string& dataDir,
                                              SettingsStore::Access access = SettingsStore::Access::Write);
// The local game service of a data directory, current for as long as the returned one lives.
std::unique_ptr<GameService> openGameService(const std::string& dataDir);

// A fresh temporary directory, removed with everything in it when this goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
