// src/world/DestroyEffect.h: removes an effect object a set time after it starts.
#pragma once

#include "platform/runtime/GameObject.h"

class DestroyEffect : public Behaviour {
public:
    float time = 0;  // seconds until the object goes

protected:
    void Start() override;
};
