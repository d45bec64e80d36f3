// src/world/SetAnimationSpeed.h: plays an object's default clip at a set speed and stops it when the
// player dies.
#pragma once

#include "platform/runtime/Animation.h"
#include "platform/runtime/GameObject.h"

class SetAnimationSpeed : public Behaviour {
private:
    Ref<Animation> _ani;  // the clip player on this object

public:
    float animSpeed = 0.5f;

protected:
    void Start() override;
    void Update() override;
};
