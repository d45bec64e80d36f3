/*
 * Holds the table of pickup kinds and answers lookups by tag, by pop-up id and as ordered lists.
 * The first lookup makes views() check the whole table with tableFaults() and build its indexes;
 * later lookups reuse them. A faulty table stops the lookup with an exception that lists the
 * faults found. The pointers handed out lead into the constant table itself, so they stay valid
 * while the program runs. The text functions at the end work from a row alone and need no lookup.
 */
#include "pickups/Catalogue.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace {

using enum PickupClass;

// clang-format off
const PickupType kPickupTypes[] = {
    {.tag = "Coin", .kind = Coin, .sound = "Coin", .picture = "", .slots = {}},
    // Power-ups: what each switches on is itemAbsorb's code.
    {.tag = "Magnet", .kind = PowerUp, .sound = "Power", .picture = "magnetIco", .slots = {4, 1}},
    {.tag = "Fly", .kind = PowerUp, .sound = "Power", .picture = "koverIco", .slots = {2, 4}},
    {.tag = "Plane", .kind = PowerUp, .sound = "Power", .picture = "planeIco", .slots = {1, 6}},
    {.tag = "Bots", .kind = PowerUp, .sound = "Power", .picture = "botIco", .slots = {3, 3}},
    {.tag = "Star", .kind = PowerUp, .sound = "Power", .picture = "starIco", .slots = {4, 2}},
    {.tag = "Potato", .kind = Life, .sound = "Life", .picture = "lifeEffectIco", .slots = {2, 5}},
    {.tag = "GoldPack", .kind = Bag, .sound = "", .picture = "bagGold", .slots = {1, 7}, .reward = {.coins = 150},
     .popup = 20},
    // Collectibles, in dispatch order. The kinds a mission wants many of have two slots.
    {.tag = "Sword", .kind = Collectible, .sound = "Item", .picture = "swordEffectIco", .slots = {2, 8},
     .reward = {.sword = true}, .popup = 4, .countKey = "Swords", .flagKey = "sw", .target = 100,
     .caption = "Swords", .listed = 1, .countMadeAtFirstStart = false},
    {.tag = "Pig", .kind = Collectible, .sound = "Item", .picture = "pigEffectIco", .slots = {1, 26},
     .reward = {.coins = 20000}, .popup = 24, .countKey = "Pigs", .flagKey = "pg", .target = 35,
     .caption = "Pigs", .listed = 2},
    {.tag = "Korz", .kind = Collectible, .sound = "Item", .picture = "korzEffectIco", .slots = {1, 24},
     .reward = {.coins = 50000}, .popup = 23, .countKey = "Korzs", .flagKey = "kz", .target = 40,
     .caption = "Baskets", .listed = 5},
    {.tag = "Emerald", .kind = Collectible, .sound = "Item", .picture = "emeraldEffectIco", .slots = {1, 27},
     .reward = {.coins = 18000}, .popup = 22, .countKey = "Emeralds", .flagKey = "em", .target = 30,
     .caption = "Emeralds", .listed = 4},
    {.tag = "Book", .kind = Collectible, .sound = "Item", .picture = "bookEffectIco", .slots = {1, 19},
     .reward = {.coins = 50000}, .popup = 21, .countKey = "Books", .flagKey = "bk", .target = 60,
     .caption = "Books", .listed = 3},
    {.tag = "Bomb", .kind = Collectible, .sound = "Item", .picture = "bombEffectIco", .slots = {1, 22},
     .reward = {.coins = 35000}, .popup = 2, .countKey = "Bombs", .flagKey = "bb", .target = 50,
     .caption = "Bombs", .listed = 7},
    {.tag = "Bow", .kind = Collectible, .sound = "Item", .picture = "bowEffectIco", .slots = {2, 17},
     .reward = {.coins = 80000}, .popup = 9, .countKey = "Bows", .flagKey = "bw", .target = 80,
     .caption = "Bows", .listed = 8},
    {.tag = "Butl", .kind = Collectible, .sound = "Item", .picture = "bultEffectIco", .slots = {2, 13},
     .reward = {.coins = 50000}, .popup = 10, .countKey = "Butls", .flagKey = "bl", .target = 90,
     .caption = "Bottles", .listed = 9},
    {.tag = "Cake", .kind = Collectible, .sound = "Item", .picture = "cakeEffectIco", .slots = {2, 12},
     .reward = {.coins = 70000}, .popup = 6, .countKey = "Cakes", .flagKey = "ce", .target = 120,
     .caption = "Cakes", .listed = 10},
    {.tag = "Cleaver", .kind = Collectible, .sound = "Item", .picture = "cleaverEffectIco", .slots = {1, 20},
     .reward = {.coins = 65000}, .popup = 11, .countKey = "Cleavers", .flagKey = "cr", .target = 70,
     .caption = "Cleavers", .listed = 11},
    {.tag = "Duck", .kind = Collectible, .sound = "Item", .picture = "duckEffectIco", .slots = {1, 30},
     .reward = {.coins = 10000}, .popup = 7, .countKey = "Ducks", .flagKey = "dk", .target = 15,
     .caption = "Ducks", .listed = 12},
    {.tag = "Egg", .kind = Collectible, .sound = "Item", .picture = "eggEffectIco", .slots = {1, 25},
     .reward = {.coins = 10000}, .popup = 1, .countKey = "Eggs", .flagKey = "eg", .target = 40,
     .caption = "Eggs", .listed = 13},
    {.tag = "Firewood", .kind = Collectible, .sound = "Item", .picture = "firewoodEffectIco", .slots = {2, 14},
     .reward = {.coins = 110000}, .popup = 12, .countKey = "Firewoods", .flagKey = "wd", .target = 90,
     .caption = "Firewood", .listed = 14},
    {.tag = "Key", .kind = Collectible, .sound = "Item", .picture = "keyEffectIco", .slots = {2, 18},
     .reward = {.coins = 50000}, .popup = 5, .countKey = "Keys", .flagKey = "ky", .target = 80,
     .caption = "Keys", .listed = 15},
    {.tag = "Kirpa", .kind = Collectible, .sound = "Item", .picture = "kirkaEffectIco", .slots = {2, 15},
     .reward = {.coins = 75000}, .popup = 8, .countKey = "Kirpas", .flagKey = "ka", .target = 85,
     .caption = "Pickaxes", .listed = 16},
    {.tag = "Mallet", .kind = Collectible, .sound = "Item", .picture = "malletEffectIco", .slots = {2, 16},
     .reward = {.coins = 60000}, .popup = 13, .countKey = "Mallets", .flagKey = "mt", .target = 85,
     .caption = "Mallets", .listed = 17},
    {.tag = "Meat", .kind = Collectible, .sound = "Item", .picture = "meatEffectIco", .slots = {1, 29},
     .reward = {.coins = 30000}, .popup = 14, .countKey = "Meats", .flagKey = "mat", .target = 20,
     .caption = "Meat", .listed = 18},
    {.tag = "Motyka", .kind = Collectible, .sound = "Item", .picture = "motykaEffectIco", .slots = {1, 28},
     .reward = {.coins = 10000}, .popup = 15, .countKey = "Motykas", .flagKey = "ma", .target = 30,
     .caption = "Hoes", .listed = 19},
    {.tag = "Rub1", .kind = Collectible, .sound = "Item", .picture = "rub1EffectIco", .slots = {2, 9},
     .reward = {.coins = 100000}, .popup = 16, .countKey = "Rub1s", .flagKey = "r1", .target = 100,
     .caption = "Red gems", .listed = 20},
    {.tag = "Rub2", .kind = Collectible, .sound = "Item", .picture = "rub2EffectIco", .slots = {2, 10},
     .reward = {.coins = 100000}, .popup = 17, .countKey = "Rub2s", .flagKey = "r2", .target = 100,
     .caption = "Blue gems", .listed = 21},
    {.tag = "Rub3", .kind = Collectible, .sound = "Item", .picture = "rub3EffectIco", .slots = {2, 11},
     .reward = {.coins = 100000}, .popup = 18, .countKey = "Rub3s", .flagKey = "r3", .target = 100,
     .caption = "Violet gems", .listed = 22},
    {.tag = "Shovel", .kind = Collectible, .sound = "Item", .picture = "shovelEffectIco", .slots = {1, 23},
     .reward = {.coins = 45000}, .popup = 19, .countKey = "Shovels", .flagKey = "sl", .target = 50,
     .caption = "Shovels", .listed = 23},
    {.tag = "Arbuz", .kind = Collectible, .sound = "Item", .picture = "arbuzEffectIco", .slots = {1, 21},
     .reward = {.coins = 30000}, .popup = 3, .countKey = "Arbuzs", .flagKey = "az", .target = 70,
     .caption = "Watermelons", .listed = 6},
};
// clang-format on

std::string empty(const char* s) { return s && *s ? s : ""; }

// Numbers 1..n, each once, for the rows that have one: what is missing or doubled, by tag.
void checkSequence(const std::map<int, std::vector<std::string>>& byNumber, size_t rows, const std::string& what,
                   std::vector<std::string>& faults) {
    for (const auto& [n, tags] : byNumber) {
        if (n < 1 || n > int(rows))
            for (const std::string& t : tags)
                faults.push_back("pickup \"" + t + "\": " + what + " " + std::to_string(n) + " is not one of 1.." +
                                 std::to_string(rows));
        // The first tag keeps the number and each later one is reported against it, so three rows
        // sharing a number give two faults.
        if (tags.size() > 1)
            for (size_t i = 1; i < tags.size(); ++i)
                faults.push_back("pickup \"" + tags[i] + "\": " + what + " " + std::to_string(n) + " is \"" + tags[0] +
                                 "\"'s too");
    }
}

// Built once: the checked table and its views.
struct Views {
    std::span<const PickupType> rows;
    // The transparent comparison lets find() take a string_view without building a string.
    std::map<std::string, const PickupType*, std::less<>> byTag;
    // Holds only rows with a pop-up id other than 0, so looking up 0 finds nothing.
    std::map<std::int32_t, const PickupType*> byPopup;
    // The collectibles keep the table's order, missions follow their listed number and slotted
    // follows the slot turn.
    std::vector<const PickupType*> collectibles, missions, slotted;
};

// A local static is built on first use. If building it throws, it stays unbuilt, so the next
// lookup checks the table again and throws again.
const Views& views() {
    static const Views v = [] {
        // The check comes before the indexes because byTag and byPopup would silently let a later
        // row replace an earlier one with the same key.
        const auto faults = tableFaults(kPickupTypes);
        if (!faults.empty()) {
            std::string all = "the pickup table is wrong:";
            for (const std::string& f : faults) all += "\n  " + f;
            throw std::logic_error(all);
        }
        Views out;
        out.rows = kPickupTypes;
        for (const PickupType& row : kPickupTypes) {
            out.byTag[row.tag] = &row;
            if (row.popup) out.byPopup[row.popup] = &row;
            if (row.kind == PickupClass::Collectible) out.collectibles.push_back(&row);
            if (row.slots.weight > 0) out.slotted.push_back(&row);
        }
        out.missions = out.collectibles;
        // The check has already ruled out equal numbers, so the order is fully settled although
        // std::sort does not keep ties in place. The table starts Sword, Pig, Korz, Emerald, Book;
        // the missions start Sword, Pig, Book, Emerald, Korz.
        std::sort(out.missions.begin(), out.missions.end(), [](auto* a, auto* b) { return a->listed < b->listed; });
        // Sorted by turn, the list starts Magnet, Star, Bots, Fly. Coin has no slot weight and is
        // left out.
        std::sort(out.slotted.begin(), out.slotted.end(), [](auto* a, auto* b) { return a->slots.turn < b->slots.turn; });
        return out;
    }();
    return v;
}

// "10K" for whole thousands, else the number itself.
std::string amount(std::int32_t coins) {
    // 20000 gives "20K", while 150 and 1500 stay as they are.
    return coins % 1000 == 0 ? std::to_string(coins / 1000) + "K" : std::to_string(coins);
}

}  // namespace

// Collects the faults instead of stopping at the first, and an empty result means the table
// passed. It works only on the rows it is given and must not call the lookups: views() runs it
// while building its static, and entering that again would be undefined.
std::vector<std::string> tableFaults(std::span<const PickupType> rows) {
    std::vector<std::string> faults;
    auto fault = [&](const PickupType& row, const std::string& what) {
        faults.push_back("pickup \"" + empty(row.tag) + "\": " + what);
    };
    // Count keys and flag keys share one set, so a count key may not equal a flag key either, even
    // within the same row.
    std::set<std::string> tags, keys;
    std::map<int, std::vector<std::string>> popups, listed, turns;
    size_t collectibles = 0, slotted = 0;
    for (const PickupType& row : rows) {
        const std::string tag = empty(row.tag);
        // A row without a tag is reported once here and kept out of the set, so two such rows are
        // not also called duplicates.
        if (tag.empty()) fault(row, "has no tag");
        else if (!tags.insert(tag).second) fault(row, "is in the table twice");
        // A null pointer is a fault, but "" is accepted as a deliberate none: GoldPack has no
        // sound and Coin no picture.
        if (!row.sound) fault(row, "has no sound entry (\"\" for none)");
        if (!row.picture) fault(row, "has no picture entry (\"\" for none)");
        if (row.slots.weight < 0) fault(row, "has a negative slot weight");
        // Only rows with a positive weight need a turn, so the turns are counted against these
        // rows and not the whole table.
        if (row.slots.weight > 0) {
            ++slotted;
            turns[row.slots.turn].push_back(tag);
        }
        // An id of 0 means no pop-up and may be shared by many rows. Negative ids are kept so that
        // the sequence check reports them.
        if (row.popup != 0) popups[row.popup].push_back(tag);
        const bool collectible = row.kind == PickupClass::Collectible;
        if (collectible) {
            ++collectibles;
            // Entered even when the number is 0, so a collectible without a missions line is
            // reported as out of range.
            listed[row.listed].push_back(tag);
            for (const char* key : {row.countKey, row.flagKey}) {
                // The null test must come first, since insert() would build a string from the
                // pointer.
                if (empty(key).empty()) fault(row, "has no count key or no done flag key");
                else if (!keys.insert(key).second)
                    fault(row, "saves under \"" + std::string(key) + "\", a key of another kind");
            }
            if (row.target <= 0) fault(row, "has no mission target");
            if (empty(row.caption).empty()) fault(row, "has no caption for the missions panel");
            if (row.popup <= 0) fault(row, "has no pop-up id");
            // Both sides are equal when a row has both rewards or neither. Pig with 20000 coins
            // compares true with false and passes; Sword with no coins compares false with true
            // and passes too.
            if ((row.reward.coins > 0) == row.reward.sword) fault(row, "needs one reward: coins or the sword");
        } else {
            // Mission fields on any other kind would have no effect on the missions list, which
            // takes collectibles only, so they are reported.
            if (!empty(row.countKey).empty() || !empty(row.flagKey).empty() || row.listed != 0 || row.target != 0)
                fault(row, "has a mission but is not a collectible");
        }
        if (row.kind == PickupClass::Bag && (row.reward.coins <= 0 || row.popup <= 0))
            fault(row, "is a bag without coins or without a pop-up id");
        if (row.reward.coins < 0) fault(row, "has a negative reward");
    }
    // Here 1000 is only an upper limit, so gaps between pop-up ids are allowed. Bags and
    // collectibles draw from the same ids.
    checkSequence(popups, 1000, "pop-up id", faults);
    // Each collectible adds one number and the limit is their count, so passing means the lines
    // run from 1 to that count without gaps. The slot turns below work the same way.
    checkSequence(listed, collectibles, "missions line", faults);
    checkSequence(turns, slotted, "slot turn", faults);
    return faults;
}

std::span<const PickupType> pickupTypes() { return views().rows; }

// Returns null for an unknown tag, for callers that may meet objects that are not pickups.
const PickupType* findPickup(std::string_view tag) {
    const auto& by = views().byTag;
    const auto it = by.find(tag);
    return it == by.end() ? nullptr : it->second;
}

// For tags that must exist: an unknown one throws, so the reference returned is always a real row.
const PickupType& pickupType(std::string_view tag) {
    if (const PickupType* row = findPickup(tag)) return *row;
    throw std::logic_error("no pickup kind \"" + std::string(tag) + "\" in the pickup table");
}

const std::vector<const PickupType*>& collectibles() { return views().collectibles; }
const std::vector<const PickupType*>& missions() { return views().missions; }
const std::vector<const PickupType*>& slotted() { return views().slotted; }

// A known tag of another kind also gives null: "Pig" finds its row, "Coin" does not.
const PickupType* findCollectible(std::string_view tag) {
    const PickupType* row = findPickup(tag);
    return row && row->kind == PickupClass::Collectible ? row : nullptr;
}

const PickupType* findPopup(std::int32_t id) {
    const auto& by = views().byPopup;
    const auto it = by.find(id);
    return it == by.end() ? nullptr : it->second;
}

// A bag shows its coins in full, as "BAG +150 GOLD."; other kinds get the completed wording with
// the shortened amount, as "20K GOLD.", or SWORD.
std::string popupText(const PickupType& row) {
    if (row.kind == PickupClass::Bag) return "YAHOO-H!\n BAG +" + std::to_string(row.reward.coins) + " GOLD.";
    return "COMPLETED!\n YOUR BONUS: " + (row.reward.sword ? std::string("SWORD") : amount(row.reward.coins) + " GOLD") +
           ".";
}

// The missions panel's short form of the reward: Emerald's 18000 coins read "18K gold".
std::string missionLabel(const PickupType& row) {
    return row.reward.sword ? "SWORD ADD" : amount(row.reward.coins) + " gold";
}
