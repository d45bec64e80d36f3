// src/pickups/GPSManager.h: the game-service buttons, served by the local game service: the
// leaders and achievements panels the scene gives, and signing in and out.
#pragma once

#include "platform/runtime/GameObject.h"

class GPSManager : public Behaviour {
public:
    Ref<GameObject> leadersPanel;       // the player's best runs
    Ref<GameObject> achievementsPanel;  // the game service's achievements

    void SignOUT();
    void SignIN();
    void ShowLeaders();
    void ShowAchievements();
};
