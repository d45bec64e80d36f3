/*
 * Writes animSpeed into the default clip's state once at start, then checks the death flag every
 * frame.
 */
#include "world/SetAnimationSpeed.h"

#include "run/RunState.h"

void SetAnimationSpeed::Start() {
    _ani = get<Animation>();
    if (!_ani) return;
    if (AnimationState* s = _ani->state(_ani->defaultClip)) s->speed = animSpeed;
}

void SetAnimationSpeed::Update() {
    if (RunState::iDie && _ani && _ani->IsPlaying(_ani->defaultClip)) _ani->Stop();
}
