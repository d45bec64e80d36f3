// src/pickups/PickupState.h: the flags the player's pickup volume owns, shared with the rest of the
// run and read in place.
//
// itemAbsorb takes them as its base, so itemAbsorb::doubleCoin and PickupState::doubleCoin are the
// same variable: a reader that needs only the flags includes this header and says
// PickupState::doubleCoin, and is not rebuilt when the pickup volume's code changes.
#pragma once

struct PickupState {
    static inline bool doubleCoin = false;  // double coins is on
    static inline float cointimer = 0;      // seconds double coins has run; negative after an extension
    static inline bool getPotato = false;   // the lives display must be refreshed

    // Back to the values a fresh process starts with (tests use it; the game never does).
    static void resetClassState() {
        doubleCoin = false;
        cointimer = 0;
        getPotato = false;
    }
};
