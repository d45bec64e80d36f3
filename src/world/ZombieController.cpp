/*
 * Chooses between attacking, chasing and hidden each frame from the run flags; the choice sets the
 * body's visibility, the clip and the distance behind the player, and the position is then worked
 * out from that distance and the player's place.
 */
#include "world/ZombieController.h"

#include "flow/AudiosManager.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "run/RunState.h"

void ZombieController::Start() {
    target = scene().findWithTag("Player");
    anim = get<Animation>();
    itStart = true;
    invoke([this] { itPlay(); }, 1.2f);
}

void ZombieController::itPlay() { itStart = false; }

void ZombieController::playClip(const char* name, float speed) {
    if (!anim) return;
    if (AnimationState* s = anim->state(name)) s->speed = speed;
    anim->Play(name);
}

void ZombieController::draw(bool on) {
    if (meshZombie) meshZombie->setEnabled(on);
}

void ZombieController::LateUpdate() {
    using C = RunState;
    if (C::iDie && !C::iFly && !C::iJump && !C::iPlane) {
        draw(true);
        playClip("ZombieAttack", 0.65f);
        startPos.z = -1.7f;
    } else if (C::zombieFollow && !C::iFly && !C::iPlane) {
        draw(true);
        startPos.z = -1.5f;
        // audioZ is cleared only in the hidden branch, so the sound is asked for once per chase. A
        // chase that begins within the start-up grace sounds when the grace ends.
        if (!audioZ && !itStart) {
            if (AudiosManager::instance) AudiosManager::instance->PlayingSound("Zomb");
            audioZ = true;
        }
        playClip("ZombieRun", 1);
    } else {
        draw(false);
        audioZ = false;
        startPos.z = -5;
        playClip("ZombieRun", 1);
    }

    if (!target) return;
    const Vector3 p = target->position();
    // x and y close 5 * deltaTime of the gap, about 8% a frame at 60 fps, so the zombie trails a
    // lane change; z has no lag.
    posZombie.x = mathf::lerp(posZombie.x, p.x, 5 * Time::deltaTime);
    posZombie.y = mathf::lerp(posZombie.y, p.y + startPos.y, 5 * Time::deltaTime);
    posZombie.z = p.z + startPos.z;
    // Below the street the zombie does not follow the falling player.
    if (p.y >= -1) gameObject().setPosition(posZombie);
}
