// src/world/ObRandom.h: dresses a track piece. At its start it shows one of its coin lines and, one
// piece in three, one of its power-ups; during a flight it shows the piece's air coins.
#pragma once

#include "platform/runtime/GameObject.h"

#include <vector>

class ObRandom : public Behaviour {
public:
    std::vector<Ref<GameObject>> coinLine;  // alternative coin lines, all hidden in the template
    std::vector<Ref<GameObject>> powerUp;   // power-up pickups, all hidden; may be empty
    Ref<GameObject> airCoin;                // coins hanging at cruising height, hidden
    Ref<GameObject> tPlayer;                // found at start

protected:
    void Start() override;
    void Update() override;
};
