// src/pickups/itemAbsorb.h: the player's pickup volume: credits pickups, opens power-ups, pop-ups.
#pragma once

#include "platform/GameObject.h"

class itemAbsorb : public Behaviour {
public:
    // Power-up flags, shared with the rest of the run.
    static inline bool doubleCoin = false;  // double coins is on
    static inline float cointimer = 0;      // seconds double coins has run
    static inline bool getPotato = false;   // the lives display must be refreshed

    static void resetClassState() {
        doubleCoin = false;
        cointimer = 0;
        getPotato = false;
    }
};
