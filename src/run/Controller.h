// src/run/Controller.h: the runner's controller and the run state it owns.
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/GameObject.h"
#include "run/RunState.h"
#include "run/RunTuning.h"

#include <cstdint>

class AnimationManager;

// The component on the player object (tagged "Player"): moves the runner forward on its lane under
// gravity, counts the distance and raises the speed, probes for obstacles and lava, reads swipes,
// runs the manoeuvres, rides, power-up timers and roll, and places the blob shadow. It owns the run
// state (RunState, its base: Controller::speed, Controller::iDie, Controller::resetClassState()).
class Controller : public Behaviour, public RunState {
public:
    enum class SwipeDirection : std::int32_t { Null = 0, Duck = 1, Jump = 2, Right = 3, Left = 4 };

    // Seconds a power-up lasts at an upgrade level: 15, 20, 25, 30, 35 for levels 1 to 5, else 10.
    static float PowerUpDuration(std::int32_t level);

    // Whether the player has swiped this way in this run: the way the finger went, whatever the
    // runner could make of it (a lane change, a bump at the street's edge, a refused jump).
    bool swiped(SwipeDirection d) const { return (swipesMade & (1u << unsigned(d))) != 0; }

    CharacterController* controller = nullptr;     // the mover on this object
    AnimationManager* animationManager = nullptr;  // the animation state machine on this object
    Ref<GameObject> jpuckObject;                   // prop of the fly ride
    Ref<GameObject> magnetObject;                  // prop of the magnet
    Ref<GameObject> lTap, rTap;                    // props of the boots
    Ref<GameObject> planeObject;                   // prop of the plane ride
    float swipeDistance = tuning::laneWidth;       // lane spacing: the lanes are at -swipeDistance, 0, +swipeDistance
    float speedAddDistance = tuning::firstStep;    // Distance of the next speed step; doubles at each step
    Ref<GameObject> raycast;                       // origin of the ray probes, a point inside the capsule
    bool setGrav = false;                          // a ride has ended: normal gravity again on the ground
    bool canControl = false;                       // input gate
    bool flyAnimation = false;                     // the fly ride's take-off animation is set
    bool planeAnimation = false;                   // the plane ride's take-off animation is set
    float gravity = tuning::gravity;
    float timeJumping = tuning::jumpGuard;  // jump guard: counts down while jumping, never reset
    float savingTime = 0;                   // seconds into the shield period
    float curPosition = 0;                  // target lane as an x coordinate
    int gPower = 1;                         // gravity multiplier: 5 after a fast drop
    int jumpUsed = 0;                       // jumps since the last landing
    int speedBonus = 0;                     // forward-speed multiplier: 2 during a ride
    Vector3 moveDirection{0, 0, 0};         // velocity, units per second
    bool animPlaySaving = false;            // the run animation is set for this shield period
    float zt = 0;                           // chaser timer
    Ref<GameObject> ShadowPlane;            // the child "ShadowPlane"
    Ref<GameObject> dieEffect;
    Ref<GameObject> shieldEffect;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    // Swipe input.
    void SwipeInput();
    // Follows the tracked press to `at`; a press released there without a swipe ends.
    void trackSwipe(Vector2 at, bool releasedHere);
    // Acts on a recognised swipe, once.
    void dispatchSwipe();
    SwipeDirection swipeDirection();
    // Steps of the frame.
    void AddSpeed();
    void PowerUpTimers();
    void Rides();
    void RollStep();
    void setShadow();
    void FlyAnim();
    void PlaneAnim();
    // The manoeuvres: each does all its work at once.
    void Jump();
    void Left();
    void Right();
    void Dead();

    // Whether the first collider a probe from `raycast` meets carries one of the tags.
    bool probeHits(const Vector3& direction, float length, const char* tag, const char* otherTag = nullptr) const;
    bool grounded() const { return controller && controller->isGrounded(); }
    void setAnimation(void (AnimationManager::*state)());
    // The animation of a lane change: fly, plane or running turn.
    void laneChangeAnimation(bool toLeft);
    static void playSound(const char* name);

    SwipeDirection sSwipeDirection = SwipeDirection::Null;
    float fSensitivity = 15;  // the shortest swipe is longer than the screen width over this
    float fInitialX = 0, fInitialY = 0;
    float fFinalX = 0, fFinalY = 0;
    float inputX = 0, inputY = 0;
    float slope = 0;
    float fDistance = 0;
    int iTouchStateFlag = 0;  // 0 idle, 1 tracking a press, 2 swipe recognised
    // The side and lava probes touched on the last physics step: a contact still touched is not a new one.
    bool rightContact = false, leftContact = false, lavaContact = false;
    unsigned swipesMade = 0;  // bits 1 << direction of the swipes acted on since the run's start
    bool rolling = false;     // a roll has started (capsule lowered) and has neither ended nor been cut short
    // Upgrade levels read at start: magnet, fly ride, boots, double coins.
    std::int32_t mgn = 0, kvr = 0, bts = 0, x2t = 0;
};
