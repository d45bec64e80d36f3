/*
 * Holds the fixed table of kinds and hands it out whole or by a linear search on the tag. Both
 * results point into static storage, so they stay valid for the whole run.
 */
#include "pickups/Catalogue.h"

#include <array>

namespace {
// The pop-up id must stay within 1 to 24, because itemAbsorb::takeCollectible uses the pop-up it
// finds without a null check. Example: the pickup that brings "Pigs" to 35 starts pop-up 24 while
// "pg" is still 0.
constexpr std::array<Collectible, 23> kCatalogue{{
    {"Sword", "Swords", "sw", 100, 4},
    {"Pig", "Pigs", "pg", 35, 24},
    {"Korz", "Korzs", "kz", 40, 23},
    {"Emerald", "Emeralds", "em", 30, 22},
    {"Book", "Books", "bk", 60, 21},
    {"Bomb", "Bombs", "bb", 50, 2},
    {"Bow", "Bows", "bw", 80, 9},
    {"Butl", "Butls", "bl", 90, 10},
    {"Cake", "Cakes", "ce", 120, 6},
    {"Cleaver", "Cleavers", "cr", 70, 11},
    {"Duck", "Ducks", "dk", 15, 7},
    {"Egg", "Eggs", "eg", 40, 1},
    {"Firewood", "Firewoods", "wd", 90, 12},
    {"Key", "Keys", "ky", 80, 5},
    {"Kirpa", "Kirpas", "ka", 85, 8},
    {"Mallet", "Mallets", "mt", 85, 13},
    {"Meat", "Meats", "mat", 20, 14},
    {"Motyka", "Motykas", "ma", 30, 15},
    {"Rub1", "Rub1s", "r1", 100, 16},
    {"Rub2", "Rub2s", "r2", 100, 17},
    {"Rub3", "Rub3s", "r3", 100, 18},
    {"Shovel", "Shovels", "sl", 50, 19},
    {"Arbuz", "Arbuzs", "az", 70, 3},
}};
}  // namespace

std::span<const Collectible> collectibles() { return kCatalogue; }

const Collectible* findCollectible(std::string_view tag) {
    for (const Collectible& c : kCatalogue)
        if (c.tag == tag) return &c;
    // Other tags, such as "Coin", end here; MissionsList::Start dereferences the result, so its
    // tags must all be in the table.
    return nullptr;
}
