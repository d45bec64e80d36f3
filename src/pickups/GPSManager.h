// src/pickups/GPSManager.h: the game-service buttons. There is no game-service client, so both do nothing.
#pragma once

#include "platform/GameObject.h"

class GPSManager : public Behaviour {
public:
    void SignOUT();
    void ShowLeaders();
};
