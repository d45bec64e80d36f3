// src/meta/CharacterOffer.h: what the shop knows of one runner: its price and the extra parts it wears.
// The scene gives the shop one per character, from the character table of its content.
#pragma once

#include <cstdint>

struct CharacterOffer {
    std::int32_t price = 0;  // coins; 0: owned from the start, without a price label
    // The extra parts the runner wears, each dressed in its skin.
    bool kruk = false;        // the crook cane
    bool cap = false;         // the flat cap
    bool spectacles = false;  // the glasses, on the selected runner and the preview
    bool hair = false;        // the long hair
    // The menu's selected runner wears the glasses without its skin (they keep another one's colours).
    bool plainSpectaclesInMenu = false;
};
