// src/content/LavaGlow.h: the lava breathes: its one shared material brightens and dims slowly.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"

#include <memory>

// One in the run scene. Every frame it sets the material's colour to its colour at start times a
// factor that swings between 1 - `depth` and 1 + `depth` once every `period` seconds of game time,
// so the pulse stands still while the game is paused.
class LavaGlow : public Behaviour {
public:
    std::shared_ptr<Material> material;
    float period = 1.8f;
    float depth = 0.14f;

protected:
    void Start() override;
    void Update() override;

private:
    Color rest_ = Color::white();
    float time_ = 0;
};
