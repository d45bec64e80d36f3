// src/meta/CharRotate.h: turns the shop's preview model while a finger drags across the screen.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Input.h"

class CharRotate : public Behaviour {
public:
    Ref<GameObject> Player;  // the preview model
    Touch initialTouch;
    float distance = 0;
    float deltaX = 0;  // start x minus current x, in pixels
    bool hasSwiped = false;

protected:
    void Update() override;
};
