/*
 * Looks an identifier up by its setting name on every call, through one helper that turns each way
 * of having no value into an empty text. Nothing is cached, so a caller gets the value from
 * whichever settings are current at that moment.
 */
#include "pickups/GPS.h"

#include "platform/store/Settings.h"

// The value of a gps.* setting; empty without settings or when it is not a text.
static std::string setting(const char* name) {
    const Settings* s = Settings::current;
    // Absent settings and an absent name are ruled out first, leaving the catch for a present
    // entry that cannot be read as text.
    if (!s || !s->has(name)) return {};
    try {
        return s->text(name);
    } catch (const SettingsError&) {
        return {};
    }
}

std::string GPS::leaderboard_top_craglane() { return setting("gps.leaderboard_top_craglane"); }
std::string GPS::achievement_treasure_chest() { return setting("gps.achievement_treasure_chest"); }
std::string GPS::achievement_big_bang() { return setting("gps.achievement_big_bang"); }
std::string GPS::achievement_diamond_pickaxe() { return setting("gps.achievement_diamond_pickaxe"); }
std::string GPS::achievement_watermelons_harvest() { return setting("gps.achievement_watermelons_harvest"); }
std::string GPS::achievement_birthday() { return setting("gps.achievement_birthday"); }
std::string GPS::achievement_savior() { return setting("gps.achievement_savior"); }
std::string GPS::achievement_chickens_paty() { return setting("gps.achievement_chickens_paty"); }
std::string GPS::achievement_crafting_warrior() { return setting("gps.achievement_crafting_warrior"); }
