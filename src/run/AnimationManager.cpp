/*
 * Start picks the first state and looks up the mover and clip player once; from then on each
 * update calls whatever state is stored. A state asks for its clip again on every call, then reads
 * that clip's normalised time, and a successor it stores first runs on the next update. Controller
 * stores states from outside as well, so a handover made here can be replaced before it ever runs.
 */
#include "run/AnimationManager.h"

#include "flow/GameFlags.h"
#include "run/RunState.h"

void AnimationManager::Start() {
    animationState = isMenu ? &AnimationManager::Idle2 : &AnimationManager::Run;
    cc = get<CharacterController>();
    animationComponent = get<Animation>();
}

void AnimationManager::Update() {
    if (animationState) (this->*animationState)();
    // Clips freeze while the game is paused; the state itself still runs.
    if (animationComponent) animationComponent->setEnabled(!GameFlags::pause);
}

// ---- playing clips ----

AnimationState* AnimationManager::clipState(const AnimationSet& set) const {
    if (!animationComponent || !set.animation) return nullptr;
    return animationComponent->state(set.animation->name);
}

void AnimationManager::play(const AnimationSet& set) {
    if (AnimationState* s = clipState(set)) {
        s->speed = set.speedAnimation;
        animationComponent->Play(s->name);
    }
}

void AnimationManager::playAsIs(const AnimationSet& set) {
    if (AnimationState* s = clipState(set)) animationComponent->Play(s->name);
}

float AnimationManager::progress(const AnimationSet& set) const {
    const AnimationState* s = clipState(set);
    // Zero lies below every threshold used here, so with its clip missing a playThen state never
    // moves on by itself.
    return s ? s->normalizedTime() : 0;
}

void AnimationManager::playThen(const AnimationSet& set, float threshold, AnimationHandle next) {
    play(set);
    // Strictly greater: with threshold 0.95 a clip at 0.95 stays, one at 0.96 hands over.
    if (progress(set) > threshold) animationState = next;
}

// ---- the states ----

void AnimationManager::Idle() { play(idleAnimation); }

void AnimationManager::Idle2() { playThen(idleAnimation2, 0.95f, &AnimationManager::Idle); }

void AnimationManager::Select() { playThen(selectAnimation, 0.99f, &AnimationManager::Idle); }

void AnimationManager::Run() {
    // A ride, a roll or death keeps the clip it already plays.
    if (RunState::iFly || RunState::iDie || RunState::iPlane || RunState::iRoll) return;
    // Recomputed each frame because the run speed grows: speed 10 with a set speed of 0.1 plays at
    // 1, speed 12 at 1.2.
    speed_Run = RunState::speed * runAnimation.speedAnimation;
    if (AnimationState* s = clipState(runAnimation)) {
        s->speed = speed_Run;
        animationComponent->Play(s->name);
    }
}

void AnimationManager::TurnLeft() { playThen(turnLeftAnimation, 0.95f, &AnimationManager::Run); }

void AnimationManager::TurnRight() { playThen(turnRightAnimation, 0.95f, &AnimationManager::Run); }

void AnimationManager::Roll() { play(rollAnimation); }

void AnimationManager::JumpStart() {
    playAsIs(jumpStartAnimation);
    // At progress 0.92 the loop starts only with both flags set; otherwise the clip waits until
    // past 0.95 and goes to JumpEnd.
    if (progress(jumpStartAnimation) > 0.9f && RunState::iJump && RunState::doubleJump)
        animationState = &AnimationManager::JumpLoop;
    else if (progress(jumpStartAnimation) > 0.95f) animationState = &AnimationManager::JumpEnd;
}

void AnimationManager::JumpStart2() {
    play(jumpStartAnimation2);
    if (progress(jumpStartAnimation2) > 0.9f && RunState::iJump) animationState = &AnimationManager::JumpLoop;
    else if (progress(jumpStartAnimation2) > 0.95f) animationState = &AnimationManager::JumpEnd;
}

void AnimationManager::JumpLoop() { playThen(jumpLoopAnimation, 0.95f, &AnimationManager::JumpEnd); }

void AnimationManager::JumpEnd() {
    playAsIs(jumpEndAnimation);
    // Landing cuts the clip short; without a mover only the clip's progress ends this state.
    if (progress(jumpEndAnimation) > 0.9f || (cc && cc->isGrounded())) animationState = &AnimationManager::Run;
}

void AnimationManager::Die() { play(dieAnimation); }

void AnimationManager::Lava() {
    // Once the runner is dead the lava clip is no longer requested, though the state stays stored
    // until another replaces it.
    if (!RunState::iDie) play(lavaAnimation);
}

void AnimationManager::FlyUp() { playThen(flyUpAnimation, 0.95f, &AnimationManager::Fly); }

void AnimationManager::Fly() {
    speedFly = flyAnimation.speedAnimation;
    playAsIs(flyAnimation);
    if (AnimationState* s = clipState(flyAnimation)) s->speed = speedFly;
}

void AnimationManager::FlyLeft() { playThen(flyLeftAnimation, 0.95f, &AnimationManager::Fly); }

void AnimationManager::FlyRight() { playThen(flyRightAnimation, 0.95f, &AnimationManager::Fly); }

void AnimationManager::PlaneUp() { playThen(planeUpAnimation, 0.95f, &AnimationManager::Plane); }

void AnimationManager::Plane() {
    playAsIs(planeAnimation);
    // The cruise names no successor: it lasts until another state is stored, such as PlaneLeft
    // when Controller changes lane.
    if (AnimationState* s = clipState(planeAnimation)) s->speed = planeAnimation.speedAnimation;
}

void AnimationManager::PlaneLeft() { playThen(planeLeftAnimation, 0.95f, &AnimationManager::Plane); }

void AnimationManager::PlaneRight() { playThen(planeRightAnimation, 0.95f, &AnimationManager::Plane); }
