// src/world/AnimPl.h: a hazard that plays its animation when the player reaches its trigger volume;
// the beast whose clip is "Mamont" shakes the camera as it stomps.
#pragma once

#include "platform/runtime/Animation.h"
#include "platform/runtime/GameObject.h"

class Collider;

class AnimPl : public Behaviour {
public:
    Ref<GameObject> obj;  // the object whose clip player is driven

    void ShakeCam();

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Ref<Animation> _ani;  // the clip player on obj
};
