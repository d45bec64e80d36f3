// src/content/StackLayout.h: lays out the children of a UI object in a column from its top.
#pragma once

#include "platform/runtime/GameObject.h"

class StackLayout : public Behaviour {
public:
    Vector2 slot{130, 130};  // size of each child, canvas units
    float spacing = 14;      // between two children

protected:
    void LateUpdate() override;
};
