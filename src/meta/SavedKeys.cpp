/*
 * Lists the saved keys with their value types and answers lookups on that list. The table is fixed
 * at compile time, so the span from all and the pointers from find stay valid for the whole run.
 * typeName and parseType convert between a type and its text, with typeName as the single source
 * of the names.
 */
#include "meta/SavedKeys.h"

#include <algorithm>
#include <array>

namespace {

// Shortens the table below, where most entries are integers.
constexpr SavedType Int = SavedType::Int;

// The array length is deduced from the entries, so a new key needs just its own line. Its type
// must match the ProtectedPrefs calls that use it: LastGiftDateTime is Text because DailyGift
// saves it with SetString. The order is visible to callers through all.
constexpr std::array registry{
    // Economy, progress and settings.
    SavedKey{"Coins", Int},
    SavedKey{"HighScore", SavedType::Float},
    SavedKey{"Potatos", Int},
    SavedKey{"Mute", Int},
    SavedKey{"m_LvL", Int},
    SavedKey{"b_LvL", Int},
    SavedKey{"k_LvL", Int},
    SavedKey{"d_LvL", Int},
    SavedKey{"Player", Int},
    SavedKey{"Character1", Int},
    SavedKey{"Character2", Int},
    SavedKey{"Character3", Int},
    SavedKey{"Character4", Int},
    SavedKey{"Character5", Int},
    SavedKey{"Character6", Int},
    SavedKey{"Character7", Int},
    SavedKey{"Character8", Int},
    SavedKey{"Character9", Int},
    SavedKey{"Character10", Int},
    SavedKey{"Character11", Int},
    SavedKey{"Character12", Int},
    SavedKey{"Character13", Int},
    SavedKey{"Character14", Int},
    SavedKey{"Character15", Int},
    SavedKey{"DaysCount", Int},
    SavedKey{"LastGiftDateTime", SavedType::Text},
    SavedKey{"SwipeHints", Int},  // bits of the swipes the first-run hints have seen made
    // Collections: each item's counter, then its mission flag.
    SavedKey{"Swords", Int},
    SavedKey{"sw", Int},
    SavedKey{"Pigs", Int},
    SavedKey{"pg", Int},
    SavedKey{"Korzs", Int},
    SavedKey{"kz", Int},
    SavedKey{"Emeralds", Int},
    SavedKey{"em", Int},
    SavedKey{"Books", Int},
    SavedKey{"bk", Int},
    SavedKey{"Bombs", Int},
    SavedKey{"bb", Int},
    SavedKey{"Bows", Int},
    SavedKey{"bw", Int},
    SavedKey{"Butls", Int},
    SavedKey{"bl", Int},
    SavedKey{"Cakes", Int},
    SavedKey{"ce", Int},
    SavedKey{"Cleavers", Int},
    SavedKey{"cr", Int},
    SavedKey{"Ducks", Int},
    SavedKey{"dk", Int},
    SavedKey{"Eggs", Int},
    SavedKey{"eg", Int},
    SavedKey{"Firewoods", Int},
    SavedKey{"wd", Int},
    SavedKey{"Keys", Int},
    SavedKey{"ky", Int},
    SavedKey{"Kirpas", Int},
    SavedKey{"ka", Int},
    SavedKey{"Mallets", Int},
    SavedKey{"mt", Int},
    SavedKey{"Meats", Int},
    SavedKey{"mat", Int},
    SavedKey{"Motykas", Int},
    SavedKey{"ma", Int},
    SavedKey{"Rub1s", Int},
    SavedKey{"r1", Int},
    SavedKey{"Rub2s", Int},
    SavedKey{"r2", Int},
    SavedKey{"Rub3s", Int},
    SavedKey{"r3", Int},
    SavedKey{"Shovels", Int},
    SavedKey{"sl", Int},
    SavedKey{"Arbuzs", Int},
    SavedKey{"az", Int},
};

}  // namespace

std::span<const SavedKey> SavedKeys::all() { return registry; }

// Compares in table order, so "Coins" is found at the first entry while "coins" gives nullptr.
// Callers must test the result before using it.
const SavedKey* SavedKeys::find(std::string_view key) {
    auto it = std::find_if(registry.begin(), registry.end(), [&](const SavedKey& k) { return k.key == key; });
    return it == registry.end() ? nullptr : &*it;
}

std::string_view SavedKeys::typeName(SavedType type) {
    switch (type) {
    case SavedType::Int: return "int";
    case SavedType::Float: return "float";
    case SavedType::Text: return "text";
    }
    // Reached only by a value outside the enumerators, which C++ allows through a cast.
    return "text";
}

std::optional<SavedType> SavedKeys::parseType(std::string_view name) {
    // Matching against typeName keeps the two directions in step. A new SavedType has to be added
    // to this list as well as to the switch, or its name would not parse.
    for (SavedType t : {SavedType::Int, SavedType::Float, SavedType::Text})
        if (typeName(t) == name) return t;
    return std::nullopt;
}
