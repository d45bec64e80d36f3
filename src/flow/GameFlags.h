// src/flow/GameFlags.h: the game-flow flags the run's game flow owns, shared by the run scene's
// components and read in place.
//
// GameControll takes them as its base, so GameControll::pause and GameFlags::pause are the same
// variable: a reader that needs only the flags includes this header and says GameFlags::pause, and
// is not rebuilt when the game flow's code changes.
#pragma once

struct GameFlags {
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
