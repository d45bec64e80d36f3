/*
 * Cross-checks the content tables against one another and gathers what does not agree as readable
 * lines. contentFaults() walks sounds, pickups, cards, pictures and characters in turn, mostly in
 * both directions, so a row missing on either side is reported. It goes on after a fault, so one
 * run lists them together. checkContent() turns a non-empty list into a single exception.
 */
#include "content/ContentCheck.h"

#include "content/Characters.h"
#include "content/Pictures.h"
#include "content/Sounds.h"
#include "content/StreetArt.h"
#include "meta/SavedKeys.h"
#include "pickups/Catalogue.h"

#include <algorithm>
#include <stdexcept>

namespace content {
namespace {

bool among(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> contentFaults() {
    std::vector<std::string> faults;
    // Every sound has its maker and its name, and a pickup plays one the sound manager's table holds.
    const auto& sounds = sounds::names();
    const std::vector<std::string> made = sounds::madeNames();
    for (const std::string& name : sounds)
        if (!among(made, name))
            faults.push_back("sound \"" + name + "\": in names() but makers() has no row for it (Sounds.cpp)");
    for (const std::string& name : made)
        if (!among(sounds, name))
            faults.push_back("sound \"" + name + "\": made by makers() but not in names() (Sounds.cpp)");
    // Only the first kTableNames names count as playable by a pickup; the min keeps the range
    // inside the list when it is shorter than that.
    const std::vector<std::string> played(sounds.begin(), sounds.begin() + std::min(sounds::kTableNames, sounds.size()));
    for (const PickupType& row : pickupTypes()) {
        const std::string tag = row.tag;
        // An empty sound means a silent pickup and passes. A looping sound is refused even when it
        // is in the table.
        if (*row.sound && (!among(played, row.sound) || sounds::isLoop(row.sound)))
            faults.push_back("pickup \"" + tag + "\": no sound effect \"" + row.sound +
                             "\" in the sound manager's table (the first kTableNames of names() in Sounds.cpp)");
        if (*row.picture && !pictures::isDrawn(row.picture))
            faults.push_back("pickup \"" + tag + "\": its picture \"" + row.picture +
                             "\" is not drawn (drawings() in Pictures.cpp)");
        if (row.kind != PickupClass::Coin && !*row.picture) faults.push_back("pickup \"" + tag + "\": has no picture");
    }
    const auto& cards = streetart::pickupTags();
    // Cards fill the atlas by index, so the first one without a cell has the index columns * rows:
    // with 16 cells, cards 0 to 15 fit and card 16 is reported.
    for (size_t i = streetart::kAtlasColumns * streetart::kAtlasRows; i < cards.size(); ++i)
        faults.push_back("pickup \"" + cards[i] + "\": no cell left for its card on the pickup atlas (StreetArt.h)");
    for (const std::string& name : pictures::drawingNames())
        if (!among(pictures::itemFieldNames(), name) && !among(pictures::powerUpFieldNames(), name) &&
            !among(pictures::iconNames(), name))
            faults.push_back("picture \"" + name + "\" is drawn, but no pickup kind, HUD or icon uses it");
    // Every character's ownership flag is a saved key, and no key names a character there is not.
    const auto& table = characters::characterTable();
    // Characters count from 1 in the saved keys but from 0 in the table, hence table[k - 1].
    for (size_t k = 1; k <= table.size(); ++k) {
        const std::string key = "Character" + std::to_string(k);
        if (!SavedKeys::find(key))
            faults.push_back("character " + std::to_string(k) + " (" + table[k - 1].look.name + "): its ownership flag \"" +
                             key + "\" is not in the saved-key registry (SavedKeys.cpp)");
    }
    for (const SavedKey& k : SavedKeys::all()) {
        const std::string key(k.key);
        if (key.rfind("Character", 0) != 0) continue;
        const std::string number = key.substr(9);
        // The order matters: std::stoul throws on text without digits, so the empty and
        // digits-only tests must come before it. With 12 characters, "Character0", "Character13"
        // and "CharacterX" are reported.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || std::stoul(number) == 0 ||
            std::stoul(number) > table.size())
            faults.push_back("saved key \"" + key + "\" is no character's ownership flag (" + std::to_string(table.size()) +
                             " characters in Characters.cpp)");
    }
    return faults;
}

void checkContent() {
    const auto faults = contentFaults();
    if (faults.empty()) return;
    std::string all = "the game's content is incomplete:";
    for (const std::string& f : faults) all += "\n  " + f;
    throw std::logic_error(all);
}

}  // namespace content
