// src/pickups/MissionsList.h: the missions screen: one line per collection mission, and its rewards.
//
// On a first start of the game it creates the saved collection keys (and one extra life). Each time it
// starts it shows every mission's progress ("12 / 35") or, once reached, its reward, and pays each reward
// the first time it finds the target reached.
#pragma once

#include "platform/GameObject.h"
#include "platform/UI.h"

class MissionsList : public Behaviour {
public:
    Ref<Text> sword, pig, book, emerald, korz, arbuz, bomb, bow, butl, cake, cleaver, duck, egg, wood, key, kirpa, mallet,
        meat, motyka, r1, r2, r3, shovel;

protected:
    void Awake() override;
    void Start() override;
};
