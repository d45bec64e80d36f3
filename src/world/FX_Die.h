// src/world/FX_Die.h: spins an effect object at a constant rate about its own axes.
#pragma once

#include "platform/runtime/GameObject.h"

class FX_Die : public Behaviour {
public:
    Vector3 rotation{0, 0, 0};  // degrees per second about the object's own X, Y and Z

protected:
    void Update() override;
};
