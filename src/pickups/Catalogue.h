// src/pickups/Catalogue.h: every kind of pickup, one row each: its tag, what it is, its sound and
// picture, its power-up slots on the street and, for the collectibles, its saved keys, mission and
// reward. The catalogue, the pop-ups, the missions and their panel, the first start's keys, the saved-key
// registry and the street's slots are all read from this one table.
//
// Adding a kind: a row in `kPickupTypes` (Catalogue.cpp) and its picture in content (Pictures.cpp, by
// the row's picture name). The table is checked when it is first read: a row that breaks a rule stops
// the game at once with a message naming its tag.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PickupClass {
    Coin,         // adds to the run's coin count
    PowerUp,      // switches a power-up on, or lengthens it (its handling is itemAbsorb's code)
    Life,         // one more saved extra life
    Bag,          // a bag of gold: coins for the run and its pop-up
    Collectible,  // counted over all runs towards its mission
};

// A one-time mission reward: coins credited to the saved balance, or the runner's sword.
struct Reward {
    std::int32_t coins = 0;
    bool sword = false;  // granted by the shop once "Swords" has reached the target
};

// How many of the street's power-up slots carry a kind, and its turn when the slots are dealt out
// over the obstacle pieces (kinds are dealt in the order of their turns, 1, 2, 3, ...).
struct Slots {
    int weight = 0;  // 0: never on the street's slots
    int turn = 0;
};

struct PickupType {
    const char* tag;  // tag of the pickup objects ("Sword")
    PickupClass kind;
    const char* sound;    // played when it is taken; "" for none
    const char* picture;  // name of its picture in content ("swordEffectIco"); "" for none
    Slots slots;
    // A bag's coins per pickup, or a collectible's mission reward.
    Reward reward{};
    std::int32_t popup = 0;  // id of the pop-up it starts (a collectible: on reaching its target)
    // Collectibles only.
    const char* countKey = "";          // saved count over all runs ("Swords")
    const char* flagKey = "";           // saved done flag: 1 once the mission has paid ("sw")
    std::int32_t target = 0;            // count at which the mission is reached
    const char* caption = "";           // its name on the missions panel
    int listed = 0;                     // its line on the missions panel and the order missions are paid, 1, 2, ...
    bool countMadeAtFirstStart = true;  // the first start creates its count at 0 (the swords' reads 0 missing)
};

// Every row, in the order of the table: the power-ups, the life, the bag, then the collectibles in
// pickup dispatch order. Checked on first use.
std::span<const PickupType> pickupTypes();
// The row of a tag, or nothing: a tag no row has is not a pickup.
const PickupType* findPickup(std::string_view tag);
// The row of a tag that must have one; a tag without a row stops the game, naming it.
const PickupType& pickupType(std::string_view tag);

// The collectibles in dispatch order, and in the order of the missions panel.
const std::vector<const PickupType*>& collectibles();
const std::vector<const PickupType*>& missions();
// The collectible with that tag, or nothing.
const PickupType* findCollectible(std::string_view tag);
// The row whose pop-up has that id, or nothing.
const PickupType* findPopup(std::int32_t id);
// The kinds on the street's power-up slots, in the order they are dealt.
const std::vector<const PickupType*>& slotted();

// Texts made from a row's reward: the pop-up ("COMPLETED!\n YOUR BONUS: 10K GOLD.", a bag's "YAHOO-H!\n
// BAG +150 GOLD.") and the missions panel's label once the target is reached ("10K gold", "SWORD ADD").
std::string popupText(const PickupType& row);
std::string missionLabel(const PickupType& row);

// The rules a table must keep; empty when it keeps them all, else one line per fault, naming the tag.
// pickupTypes() checks its own table with it.
std::vector<std::string> tableFaults(std::span<const PickupType> rows);
