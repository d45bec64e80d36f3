/*
 * Lists the saved keys with their types and answers lookups on that list. The table is joined
 * once, on first use, from the fixed settings below and two entries for each collectible in the
 * pickup catalogue. all and find both hand out views into that one vector, and typeName and
 * parseType turn the types into words and back.
 */
#include "meta/SavedKeys.h"

#include "pickups/Catalogue.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr SavedType Int = SavedType::Int;

// The type given here must match the ProtectedPrefs setter used for the key, since the stored text
// does not say which type it was.
constexpr std::array kSettingsKeys{
    // Economy, progress and settings.
    SavedKey{"Coins", Int},       SavedKey{"HighScore", SavedType::Float},
    SavedKey{"Potatos", Int},     SavedKey{"Mute", Int},
    SavedKey{"m_LvL", Int},       SavedKey{"b_LvL", Int},
    SavedKey{"k_LvL", Int},       SavedKey{"d_LvL", Int},
    SavedKey{"Player", Int},      SavedKey{"Character1", Int},
    SavedKey{"Character2", Int},  SavedKey{"Character3", Int},
    SavedKey{"Character4", Int},  SavedKey{"Character5", Int},
    SavedKey{"Character6", Int},  SavedKey{"Character7", Int},
    SavedKey{"Character8", Int},  SavedKey{"Character9", Int},
    SavedKey{"Character10", Int}, SavedKey{"Character11", Int},
    SavedKey{"Character12", Int}, SavedKey{"Character13", Int},
    SavedKey{"Character14", Int}, SavedKey{"Character15", Int},
    SavedKey{"DaysCount", Int},   SavedKey{"LastGiftDateTime", SavedType::Text},
    SavedKey{"SwipeHints", Int},  // bits of the swipes the first-run hints have seen made
};

// The settings, then each collectible's counter and its mission flag, from the pickup table.
const std::vector<SavedKey>& registry() {
    // Built once and const from then on, so spans and pointers into it stay valid while the
    // program runs. The entries hold string views, so the key texts of the pickup table must live
    // as long.
    static const std::vector<SavedKey> keys = [] {
        std::vector<SavedKey> v(kSettingsKeys.begin(), kSettingsKeys.end());
        for (const PickupType* kind : collectibles()) {
            v.push_back({kind->countKey, Int});
            v.push_back({kind->flagKey, Int});
        }
        return v;
    }();
    return keys;
}

}  // namespace

std::span<const SavedKey> SavedKeys::all() { return registry(); }

// Compares the entries one by one from the front, so a key listed twice would give its first
// entry.
const SavedKey* SavedKeys::find(std::string_view key) {
    const auto& all = registry();
    auto it = std::find_if(all.begin(), all.end(), [&](const SavedKey& k) { return k.key == key; });
    return it == all.end() ? nullptr : &*it;
}

std::string_view SavedKeys::typeName(SavedType type) {
    switch (type) {
    case SavedType::Int: return "int";
    case SavedType::Float: return "float";
    case SavedType::Text: return "text";
    }
    // Reached when the value is none of the enumerators, for instance after a cast from a number.
    return "text";
}

std::optional<SavedType> SavedKeys::parseType(std::string_view name) {
    // Goes through typeName, so the two directions cannot drift apart; a new enumerator has to be
    // added to this list as well.
    for (SavedType t : {SavedType::Int, SavedType::Float, SavedType::Text})
        if (typeName(t) == name) return t;
    return std::nullopt;
}
