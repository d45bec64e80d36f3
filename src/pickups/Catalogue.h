// src/pickups/Catalogue.h: the 23 collectible kinds, their saved keys, targets and pop-ups.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct Collectible {
    const char* tag;       // tag of the pickup objects on the track ("Sword")
    const char* countKey;  // saved count over all runs ("Swords")
    const char* flagKey;   // saved done flag: 1 once the mission has paid ("sw")
    std::int32_t target;   // count at which the mission is reached
    std::int32_t popup;    // completion pop-up shown when a pickup lands exactly on the target
};

// The catalogue in pickup dispatch order.
std::span<const Collectible> collectibles();
// The kind with that tag, or nothing.
const Collectible* findCollectible(std::string_view tag);
