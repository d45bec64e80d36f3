// src/world/ignoreColl.h: on a trigger volume that travels with the player. While a revival shield
// runs, every obstacle in the volume is hidden, so the revived runner clears its way.
#pragma once

#include "platform/runtime/GameObject.h"

class Collider;

class ignoreColl : public Behaviour {
protected:
    void OnTriggerStay(Collider& other) override;
};
