// src/world/ZombieController.h: the zombie that runs right behind the player while it chases, stays
// out of sight otherwise, and attacks when the player dies on the ground.
#pragma once

#include "platform/runtime/Animation.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"

class ZombieController : public Behaviour {
private:
    Vector3 posZombie{0, 0, 0};     // smoothed position
    Vector3 startPos{0, 0, -1.5f};  // z: distance behind the player (-5 hidden, -1.5 chasing, -1.7 attacking)

public:
    Ref<GameObject> target;  // the player, found at start

private:
    Animation* anim = nullptr;
    bool audioZ = false;  // the chase sound has played for this chase
    bool itStart = true;  // start-up grace: no chase sound in the first 1.2 s

public:
    Ref<MeshRenderer> meshZombie;  // the zombie's visible body

    void itPlay();

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void playClip(const char* name, float speed);
    void draw(bool on);
};
