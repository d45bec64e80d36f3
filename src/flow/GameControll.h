// src/flow/GameControll.h: the run's game flow, HUD and second chance, and the game-flow flags.
#pragma once

#include "platform/GameObject.h"

class GameControll : public Behaviour {
public:
    // Game-flow flags, shared by the run scene's components and read in place.
    static inline int coin = 0;         // coins collected in the current run
    static inline bool pause = false;   // the game is paused (with a time scale of 0)
    static inline bool SaveMe = false;  // a revival shield is running
    static inline bool loadS = false;   // the second-chance countdown ran out and game over has started
    static inline bool showAd = false;  // set at game over in runs whose advert draw is 3

    static void resetFlags() {
        coin = 0;
        pause = SaveMe = loadS = showAd = false;
    }
};
