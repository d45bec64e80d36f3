// src/content/RunnerProbe.h: keeps the runner's probe point inside its capsule.
//
// The controller casts its head-on, side and lava probes from one point on the runner. A rolling
// runner's capsule sinks to a small sphere at its feet; the point sinks with it, so the head-on
// probe passes under a low gate while the runner rolls and meets it while the runner stands.
#pragma once

#include "platform/runtime/GameObject.h"

class CharacterController;

// On the probe point, a child of the runner: after every frame's updates it stands `belowCentre`
// under the centre of the capsule of the mover on its parent.
class RunnerProbe : public Behaviour {
public:
    float belowCentre = 0.1f;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    CharacterController* mover = nullptr;
};
