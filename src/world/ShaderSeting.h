// src/world/ShaderSeting.h: drives the curving shader of the track. Every frame of a live run it
// sweeps a sideways and a vertical bend back and forth and writes the bend, its distance and the fog
// colour into every listed material, so everything drawn with them bends at once.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"

#include <memory>
#include <vector>

class ShaderSeting : public Behaviour {
public:
    // Curved materials list:
    std::vector<std::shared_ptr<Material>> blocksMaterialList;
    // Curved range:
    float moveX = 0;     // 5 to 35: the sideways bend swings between -moveX and +moveX
    float moveY = 0;     // 1 to 30: the vertical bend swings between -moveY / 3 and +moveY
    float distance = 0;  // 1 to 100: written to "_Dist"

private:
    bool ok = false;   // sideways sweep heads for +moveX
    bool ok2 = false;  // vertical sweep heads for +moveY
    float xPos = 0;
    float yPos = 0;
    float speedMove = 0;  // the run speed when this object started

public:
    Color fogColor{0, 0, 0, 1};  // written to "_Color"

protected:
    void Start() override;
    void Update() override;
};
