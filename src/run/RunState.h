// src/run/RunState.h: the run state the runner's controller owns, shared by the run scene's
// components and read in place.
//
// Controller takes it as its base, so Controller::speed and RunState::speed are the same variable:
// the controller's own code and whatever needs the class say Controller::speed; a reader that needs
// only the state includes this header and says RunState::speed, and is not rebuilt when the
// controller's code changes.
#pragma once

#include "run/RunTuning.h"

struct RunState {
    static inline float speed = 0;                          // run speed factor; forward velocity is 2 x speed x bonus
    static inline float Distance = 0;                       // the run's distance score
    static inline float jumpHeight = tuning::jumpVelocity;  // jump velocity and ride climb velocity
    static inline bool iRoll = false;
    static inline bool iFly = false;
    static inline bool iPlane = false;
    static inline bool iDie = false;
    static inline bool iJump = false;
    static inline bool iMagnet = false;
    static inline bool doubleJump = false;
    static inline bool coinIsVisible = false;
    static inline bool zombieFollow = true;
    static inline float rollTime = 0;
    static inline float pl = 0;  // seconds into the plane ride
    static inline float cF = 0;  // seconds into the fly ride
    static inline float cJ = 0;  // seconds into the boots
    static inline float cM = 0;  // seconds into the magnet
    static inline float doubleCoinTime = 0;
    static inline float flyTime = 0;
    static inline float doubleJumpTime = 0;
    static inline float magnetTime = 0;

    // Back to the values a fresh process starts with (tests use it; the game never does).
    static void resetClassState() {
        speed = Distance = 0;
        jumpHeight = tuning::jumpVelocity;
        iRoll = iFly = iPlane = iDie = iJump = iMagnet = doubleJump = coinIsVisible = false;
        zombieFollow = true;
        rollTime = pl = cF = cJ = cM = 0;
        doubleCoinTime = flyTime = doubleJumpTime = magnetTime = 0;
    }
};
