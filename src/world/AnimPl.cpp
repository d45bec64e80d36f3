/*
 * Start caches the clip player that the trigger handler starts and Update stops; without one, both
 * do nothing.
 */
#include "world/AnimPl.h"

#include "platform/physics/Physics.h"
#include "run/CameraShake.h"
#include "run/RunState.h"

void AnimPl::Start() {
    if (obj) _ani = obj->get<Animation>();
}

void AnimPl::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") || !_ani) return;
    _ani->Play();
    // The stomp lands 0.85 s into the clip.
    if (_ani->IsPlaying("Mamont")) invoke([this] { ShakeCam(); }, 0.85f);
}

void AnimPl::Update() {
    // Runs each frame while iDie is set, so a clip triggered later stops too.
    if (RunState::iDie && _ani) _ani->Stop();
}

void AnimPl::ShakeCam() { CameraShake::Shake(2, 0.07f, CameraShake::ShakeMode::XZ); }
