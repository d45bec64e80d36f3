// src/pickups/CoinRotation.h: the look-ahead volume in front of the player.
//
// Coins entering it start to spin; items of a kind whose mission has paid out are hidden here, before
// the player can reach them, so a completed kind no longer shows up on the track.
#pragma once

#include "platform/runtime/GameObject.h"

class CoinRotation : public Behaviour {
protected:
    void OnTriggerEnter(Collider& other) override;
};
