// src/run/AnimationManager.h: the runner's body animation, a state machine over 21 clips.
//
// The current state is one of the manager's own operations. Every frame the manager runs it: the
// state keeps its clip playing and, when the clip is nearly through, may hand over to a follow-up
// state (jump start -> jump loop -> jump end -> run, turn -> run, take-off -> cruise). Anyone may
// change the state by storing another operation in `animationState`; it runs at the next update.
#pragma once

#include "platform/physics/Physics.h"
#include "platform/runtime/Animation.h"
#include "platform/runtime/GameObject.h"

#include <memory>

class AnimationManager : public Behaviour {
public:
    // One clip and the playback speed it is given.
    class AnimationSet {
    public:
        std::shared_ptr<const AnimationClip> animation;  // found in the clip player by its own name
        float speedAnimation = 1;
    };

    // A state: an operation of this manager without arguments or result.
    using AnimationHandle = void (AnimationManager::*)();

    bool isMenu = false;  // animates the menu's character: starts in Idle2 instead of Run
    AnimationSet idleAnimation, idleAnimation2, selectAnimation, runAnimation, turnLeftAnimation, turnRightAnimation,
        rollAnimation, jumpStartAnimation, jumpStartAnimation2, jumpLoopAnimation, jumpEndAnimation, flyAnimation,
        flyUpAnimation, flyLeftAnimation, flyRightAnimation, planeAnimation, planeUpAnimation, planeLeftAnimation,
        planeRightAnimation, lavaAnimation, dieAnimation;
    AnimationHandle animationState = nullptr;  // empty: nothing runs
    CharacterController* cc = nullptr;
    Animation* animationComponent = nullptr;
    float speed_Run = 0;  // last playback speed given to the run clip
    float speedFly = 0;   // last playback speed given to the fly clip

    // The states.
    void Idle();
    void Idle2();
    void Select();
    void Run();
    void TurnLeft();
    void TurnRight();
    void Roll();
    void JumpStart();
    void JumpStart2();
    void JumpLoop();
    void JumpEnd();
    void Die();
    void Lava();
    void FlyUp();
    void Fly();
    void FlyLeft();
    void FlyRight();
    void PlaneUp();
    void Plane();
    void PlaneLeft();
    void PlaneRight();

protected:
    void Start() override;
    void Update() override;

private:
    // The clip player's state for a set's clip, or nothing when the clip is not there.
    AnimationState* clipState(const AnimationSet& set) const;
    // Plays the set's clip at the set's speed.
    void play(const AnimationSet& set);
    // Plays the set's clip leaving its playback speed as it is.
    void playAsIs(const AnimationSet& set);
    // Normalised time of the set's clip: 0 at the start of a pass, 1 at its end.
    float progress(const AnimationSet& set) const;
    // Plays the set and moves on to `next` once the clip is past `threshold`.
    void playThen(const AnimationSet& set, float threshold, AnimationHandle next);
};
