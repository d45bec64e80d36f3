/*
 * Looks pickup pictures up by tag or by HUD short name and hands them to the pickup component.
 * Each lookup ends in the pictures namespace, which draws a picture on its first request and keeps
 * it, so running the prepare step first leaves the assignment with little to do.
 */
#include "content/PickupPictures.h"

#include "content/Pictures.h"
#include "pickups/Catalogue.h"
#include "pickups/itemAbsorb.h"

#include <map>

namespace {

// The power-up HUD pictures by their short names, as the pickup component's fields call them.
const std::map<std::string, const char*>& hudFields() {
    static const std::map<std::string, const char*> fields = {
        {"magnet", "magnetIco"}, {"fly", "koverIco"},   {"boots", "botIco"},    {"star", "starIco"},
        {"magnetLoad", "mLoad"}, {"flyLoad", "kvLoad"}, {"bootsLoad", "bLoad"}, {"starLoad", "sLoad"},
    };
    return fields;
}

}  // namespace

std::shared_ptr<Texture> pickupPicture(const std::string& name) {
    // HUD short names are tried first, so one equal to a pickup tag would win. "magnet" becomes
    // "magnetIco"; "Sword" falls through to the tag lookup.
    if (auto it = hudFields().find(name); it != hudFields().end()) return pictures::powerUpPicture(it->second);
    return pictures::pictureForTag(name);
}

void preparePickupPictures() {
    for (const std::string& name : pictures::itemFieldNames()) pictures::itemPicture(name);
    for (const std::string& name : pictures::powerUpFieldNames()) pictures::powerUpPicture(name);
}

void assignPickupPictures(itemAbsorb& a) {
    using pictures::powerUpPicture;
    // Kinds without an item picture get no entry.
    for (const PickupType& row : pickupTypes())
        if (auto picture = pictures::pictureForTag(row.tag)) a.pictures[row.tag] = picture;
    a.magnetIco = powerUpPicture("magnetIco");
    a.koverIco = powerUpPicture("koverIco");
    a.botIco = powerUpPicture("botIco");
    a.starIco = powerUpPicture("starIco");
    a.mLoad = powerUpPicture("mLoad");
    a.kvLoad = powerUpPicture("kvLoad");
    a.bLoad = powerUpPicture("bLoad");
    a.sLoad = powerUpPicture("sLoad");
}
