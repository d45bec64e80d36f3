/*
 * Turns names into textures for the pickup component; the drawing and the cache live in pictures.
 * A single lookup tries the short HUD names first and then the pickup tags, while the bulk
 * assignment fills the component's fields straight from their field names. The preparing function
 * walks the name lists and drops the results, which leaves the textures in the cache for a later
 * lookup or assignment. A name that is not known comes back as null.
 */
#include "content/PickupPictures.h"

#include "content/Pictures.h"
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
    // HUD names start in lower case and tags with a capital, so "magnet" ends here and "Sword"
    // falls through.
    if (auto it = hudFields().find(name); it != hudFields().end()) return pictures::powerUpPicture(it->second);
    return pictures::pictureForTag(name);
}

void preparePickupPictures() {
    for (const std::string& name : pictures::itemFieldNames()) pictures::itemPicture(name);
    for (const std::string& name : pictures::powerUpFieldNames()) pictures::powerUpPicture(name);
}

void assignPickupPictures(itemAbsorb& a) {
    using pictures::itemPicture;
    using pictures::powerUpPicture;
    // A string outside the matching name list gives a null texture without an error, so a new
    // field needs its name in that list and in the drawing table.
    a.bagGold = itemPicture("bagGold");
    a.bookEffectIco = itemPicture("bookEffectIco");
    a.arbuzEffectIco = itemPicture("arbuzEffectIco");
    a.bombEffectIco = itemPicture("bombEffectIco");
    a.bowEffectIco = itemPicture("bowEffectIco");
    a.bultEffectIco = itemPicture("bultEffectIco");
    a.cakeEffectIco = itemPicture("cakeEffectIco");
    a.cleaverEffectIco = itemPicture("cleaverEffectIco");
    a.duckEffectIco = itemPicture("duckEffectIco");
    a.eggEffectIco = itemPicture("eggEffectIco");
    a.emeraldEffectIco = itemPicture("emeraldEffectIco");
    a.firewoodEffectIco = itemPicture("firewoodEffectIco");
    a.keyEffectIco = itemPicture("keyEffectIco");
    a.kirkaEffectIco = itemPicture("kirkaEffectIco");
    a.korzEffectIco = itemPicture("korzEffectIco");
    a.lifeEffectIco = itemPicture("lifeEffectIco");
    a.malletEffectIco = itemPicture("malletEffectIco");
    a.meatEffectIco = itemPicture("meatEffectIco");
    a.motykaEffectIco = itemPicture("motykaEffectIco");
    a.pigEffectIco = itemPicture("pigEffectIco");
    a.rub1EffectIco = itemPicture("rub1EffectIco");
    a.rub2EffectIco = itemPicture("rub2EffectIco");
    a.rub3EffectIco = itemPicture("rub3EffectIco");
    a.shovelEffectIco = itemPicture("shovelEffectIco");
    a.swordEffectIco = itemPicture("swordEffectIco");
    a.magnetIco = powerUpPicture("magnetIco");
    a.koverIco = powerUpPicture("koverIco");
    a.botIco = powerUpPicture("botIco");
    a.starIco = powerUpPicture("starIco");
    a.mLoad = powerUpPicture("mLoad");
    a.kvLoad = powerUpPicture("kvLoad");
    a.bLoad = powerUpPicture("bLoad");
    a.sLoad = powerUpPicture("sLoad");
}
