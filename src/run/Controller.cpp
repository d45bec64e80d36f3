#include "run/Controller.h"

#include "flow/AudiosManager.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "run/AnimationManager.h"

#include <algorithm>
#include <cmath>

namespace {

void show(const Ref<GameObject>& obj, bool on) {
    if (obj) obj->setActive(on);
}

// Capsule and shadow of the runner standing and rolling.
constexpr Vector3 kStandCenter{0, 1.1f, 0};
constexpr float kStandHeight = 1.5f;
constexpr Vector3 kStandShadow{0.7f, 0.7f, 0.1f};
constexpr Vector3 kRollCenter{0, 0.6f, 0};
constexpr float kRollHeight = 0;  // below the diameter: the smallest capsule, a sphere
constexpr Vector3 kRollShadow{0.85f, 0.85f, 0.1f};

}  // namespace

float Controller::PowerUpDuration(std::int32_t level) {
    switch (level) {
    case 1: return 15;
    case 2: return 20;
    case 3: return 25;
    case 4: return 30;
    case 5: return 35;
    default: return 10;
    }
}

void Controller::playSound(const char* name) {
    if (AudiosManager::instance) AudiosManager::instance->PlayingSound(name);
}

void Controller::setAnimation(void (AnimationManager::*state)()) {
    if (animationManager) animationManager->animationState = state;
}

// ---- start ----

void Controller::Start() {
    Distance = 0;
    speed = tuning::startSpeed;
    zombieFollow = true;

    show(dieEffect, false);
    show(shieldEffect, false);

    sSwipeDirection = SwipeDirection::Null;
    iTouchStateFlag = 0;
    fInitialX = fInitialY = fFinalX = fFinalY = inputX = inputY = 0;
    swipesMade = 0;

    animationManager = get<AnimationManager>();
    controller = get<CharacterController>();
    ShadowPlane = gameObject().child("ShadowPlane");

    doubleJump = iMagnet = iDie = iFly = iPlane = false;
    canControl = true;
    cM = cJ = cF = pl = rollTime = 0;

    mgn = ProtectedPrefs::GetInt("m_LvL");
    kvr = ProtectedPrefs::GetInt("k_LvL");
    x2t = ProtectedPrefs::GetInt("d_LvL");
    bts = ProtectedPrefs::GetInt("b_LvL");
    magnetTime = PowerUpDuration(mgn);
    flyTime = PowerUpDuration(kvr);
    doubleCoinTime = PowerUpDuration(x2t);
    doubleJumpTime = PowerUpDuration(bts);
}

// ---- every frame ----

void Controller::Update() {
    const float dt = Time::deltaTime;

    // Chaser: the zombie stays close for 5 s after it was set.
    if (zombieFollow) {
        zt += dt;
        if (zt > 5) {
            zombieFollow = false;
            zt = 0;
        }
    }

    // Shield period after a revive or a ride: iDie is held false while it lasts.
    if (GameFlags::SaveMe) {
        savingTime += dt;
        show(shieldEffect, true);
        if (!animPlaySaving) {
            setAnimation(&AnimationManager::Run);
            animPlaySaving = true;
        }
        if (savingTime > 4) {
            savingTime = 0;
            GameFlags::SaveMe = false;
            animPlaySaving = false;
            show(shieldEffect, false);
        }
        iDie = false;
        show(dieEffect, false);
    }

    if (canControl && !iDie && !GameFlags::pause) {
        SwipeInput();
    } else {
        // A closed gate drops the press under way: what the finger did while paused or dead, or on
        // the button that paused or revived, is never a swipe once the gate opens again.
        iTouchStateFlag = 0;
        sSwipeDirection = SwipeDirection::Null;
    }

    // Move: forward at twice the speed (twice again on a ride), gravity, then ease x onto the lane.
    moveDirection = gameObject().transformDirection(moveDirection);
    moveDirection.z = (speed + speed) * float(speedBonus);
    if (iDie) moveDirection.z = 0;
    moveDirection.y -= gravity * dt * float(gPower);
    if (controller) controller->Move(moveDirection * dt);
    const Vector3 pos = gameObject().position();
    gameObject().setPosition(mathf::lerp(pos, Vector3(curPosition, pos.y, pos.z), tuning::laneFollowRate * dt));

    if (GameFlags::pause || iDie) return;

    if (probeHits({0, 0, 1}, 0.5f, "Obstracles") && !GameFlags::SaveMe) Dead();

    speedBonus = (iFly || iPlane) ? tuning::rideBonus : 1;

    Distance += tuning::distanceGained(speed, speedBonus, dt);
    if (Distance > speedAddDistance) AddSpeed();

    if (iJump) {
        timeJumping -= dt;
        if (timeJumping < 0 && grounded()) {
            jumpUsed = 0;
            iJump = false;
        }
    }

    if (!grounded() && !iJump && !iFly && !iPlane) setAnimation(&AnimationManager::JumpEnd);

    PowerUpTimers();
    Rides();

    if (gameObject().position().y < -7) iDie = true;

    RollStep();
}

void Controller::AddSpeed() {
    speed += tuning::speedStep;
    speedAddDistance = 2 * speedAddDistance;
    if (speed > tuning::topSpeed) speed = tuning::topSpeed;
}

// ---- every physics step ----

void Controller::FixedUpdate() {
    setShadow();

    if (grounded()) moveDirection.y = 0;

    // Side contacts bounce the runner back one lane, or kill while the zombie is close. A contact is
    // met once: the steps that still touch the same wall or lava are the same stumble, which matters
    // when a frame runs two physics steps without moving the runner between them.
    const bool right = probeHits({1, 0, 0}, 0.25f, "Obstracles", "Floor");
    if (right && !rightContact) {
        if (zombieFollow) {
            Dead();
        } else {
            zombieFollow = true;
            Left();
        }
    }
    const bool left = probeHits({-1, 0, 0}, 0.25f, "Obstracles", "Floor");
    if (left && !leftContact) {
        if (zombieFollow) {
            Dead();
        } else {
            zombieFollow = true;
            Right();
        }
    }
    const bool lava = probeHits({0, -1, 0}, 0.7f, "Lava");
    if (lava && !lavaContact) {
        if (zombieFollow) {
            Dead();
        } else {
            zombieFollow = true;
            setAnimation(&AnimationManager::Lava);
        }
    }
    rightContact = right;
    leftContact = left;
    lavaContact = lava;

    // A ride climbs; the frame's gravity and the cruise height hold it up there. A death ends the
    // climb at once (the cruise height is held by the frame's ride step, which stops with the run);
    // a revive climbs on.
    if (iFly || iPlane) {
        if (!iDie) moveDirection.y = jumpHeight;
        else moveDirection.y = std::min(moveDirection.y, 0.0f);
    }
}

bool Controller::probeHits(const Vector3& direction, float length, const char* tag, const char* otherTag) const {
    if (!raycast) return false;
    RaycastHit hit;
    if (!Physics::Raycast(raycast->position(), direction, hit, length) || !hit.gameObject) return false;
    return hit.gameObject->compareTag(tag) || (otherTag && hit.gameObject->compareTag(otherTag));
}

// ---- swipe input ----

void Controller::SwipeInput() {
    const bool pressed = Input::GetMouseButtonDown(0);
    const bool released = Input::GetMouseButtonUp(0);
    // A release seen with a press came before it: it ends the press tracked so far, at the point of
    // release, and that press's swipe acts before the new one starts.
    if (iTouchStateFlag == 1 && pressed && released) {
        trackSwipe(Input::releasePosition(), true);
        dispatchSwipe();
    }
    // A press on a button is the button's. The press counts from where it began, so travel within
    // its first frame counts too.
    if (iTouchStateFlag == 0 && pressed && !Input::pressOnButton()) {
        const Vector2 p = Input::pressPosition();
        fInitialX = p.x;
        fInitialY = p.y;
        sSwipeDirection = SwipeDirection::Null;
        iTouchStateFlag = 1;
    }
    if (iTouchStateFlag == 1) {
        const Vector3 p = Input::mousePosition();
        trackSwipe({p.x, p.y}, released && !pressed);
    }
    dispatchSwipe();
}

void Controller::trackSwipe(Vector2 at, bool releasedHere) {
    fFinalX = at.x;
    fFinalY = at.y;
    sSwipeDirection = swipeDirection();
    // A recognised swipe ends the tracking too (its state 2 passes at once): a finger that keeps
    // moving gives nothing more until it is lifted and pressed again.
    if (sSwipeDirection != SwipeDirection::Null || releasedHere) iTouchStateFlag = 0;
}

void Controller::dispatchSwipe() {
    if (sSwipeDirection == SwipeDirection::Null) return;
    const SwipeDirection taken = sSwipeDirection;
    sSwipeDirection = SwipeDirection::Null;
    swipesMade |= 1u << unsigned(taken);
    switch (taken) {
    case SwipeDirection::Duck: iRoll = true; break;
    case SwipeDirection::Jump: Jump(); break;
    case SwipeDirection::Right: Right(); break;
    case SwipeDirection::Left: Left(); break;
    case SwipeDirection::Null: break;
    }
}

Controller::SwipeDirection Controller::swipeDirection() {
    inputX = fFinalX - fInitialX;
    inputY = fFinalY - fInitialY;
    slope = inputY / inputX;  // a vertical swipe gives an infinity, a tap NaN: both are fine below
    fDistance = std::sqrt(inputX * inputX + inputY * inputY);

    if (fDistance <= float(Screen::width) / fSensitivity) return SwipeDirection::Null;
    if ((inputX >= 0 && inputY > 0 && slope > 1) || (inputX <= 0 && inputY > 0 && slope < -1)) return SwipeDirection::Jump;
    if (inputX > 0 && ((inputY >= 0 && slope >= 0 && slope < 1) || (inputY <= 0 && slope > -1 && slope <= 0)))
        return SwipeDirection::Right;
    if (inputX < 0 && ((inputY >= 0 && slope > -1 && slope <= 0) || (inputY <= 0 && slope >= 0 && slope < 1)))
        return SwipeDirection::Left;
    if ((inputX >= 0 && inputY < 0 && slope < -1) || (inputX <= 0 && inputY < 0 && slope > 1)) return SwipeDirection::Duck;
    return SwipeDirection::Null;
}

// ---- manoeuvres ----

void Controller::Jump() {
    if (iPlane || iFly || jumpUsed > 1 || iJump) return;
    gPower = 1;
    iRoll = false;  // an accepted jump ends a roll or a fast drop
    if (grounded() && !doubleJump) {
        setAnimation(&AnimationManager::JumpStart2);
        moveDirection.y = jumpHeight;
        iJump = true;
        playSound("Jump");
        jumpUsed += 1;
    }
    if (doubleJump) {
        // Boots: on the ground or in the air, twice per flight.
        setAnimation(&AnimationManager::JumpStart);
        moveDirection.y = jumpHeight;
        jumpUsed += 1;
        playSound("Jump");
        if (jumpUsed >= 2) iJump = true;
    }
}

void Controller::laneChangeAnimation(bool toLeft) {
    if (iFly) setAnimation(toLeft ? &AnimationManager::FlyLeft : &AnimationManager::FlyRight);
    else if (iPlane) setAnimation(toLeft ? &AnimationManager::PlaneLeft : &AnimationManager::PlaneRight);
    else setAnimation(toLeft ? &AnimationManager::TurnLeft : &AnimationManager::TurnRight);
}

void Controller::Left() {
    if (curPosition == 0) {
        curPosition = -swipeDistance;
        playSound("Swipe");
        laneChangeAnimation(true);
    } else if (curPosition == swipeDistance) {
        curPosition = 0;
        playSound("Swipe");
        laneChangeAnimation(true);
    } else if (!iPlane && !iFly && !iJump) {
        // Against the left edge of the street: a bump.
        setAnimation(&AnimationManager::TurnRight);
        playSound("Hit");
    }
}

void Controller::Right() {
    if (curPosition == 0) {
        curPosition = swipeDistance;
        playSound("Swipe");
        laneChangeAnimation(false);
    } else if (curPosition == -swipeDistance) {
        curPosition = 0;
        playSound("Swipe");
        laneChangeAnimation(false);
    } else if (!iPlane && !iFly && !iJump) {
        setAnimation(&AnimationManager::TurnLeft);
        playSound("Hit");
    }
}

void Controller::Dead() {
    if (iDie) return;
    playSound("Hit");
    iDie = true;
    setAnimation(&AnimationManager::Die);
    show(dieEffect, true);
}

// ---- power-up timers, rides, roll and shadow ----

void Controller::PowerUpTimers() {
    const float dt = Time::deltaTime;
    if (iMagnet) {
        show(magnetObject, true);
        cM += dt;
        if (cM >= magnetTime) {
            iMagnet = false;
            show(magnetObject, false);
            cM = 0;
        }
    }
    if (doubleJump) {
        show(lTap, true);
        show(rTap, true);
        cJ += dt;
        if (cJ >= doubleJumpTime) {
            doubleJump = false;
            show(lTap, false);
            show(rTap, false);
            cJ = 0;
        }
    }
}

void Controller::FlyAnim() {
    flyAnimation = true;
    setAnimation(&AnimationManager::FlyUp);
}

void Controller::PlaneAnim() {
    planeAnimation = true;
    setAnimation(&AnimationManager::PlaneUp);
}

void Controller::Rides() {
    const float dt = Time::deltaTime;
    // Up there the runner cruises, where the air coins hang.
    auto cruise = [this] {
        const Vector3 p = gameObject().position();
        if (p.y >= tuning::levelOffHeight) {
            coinIsVisible = true;
            gameObject().setPosition({p.x, tuning::cruiseHeight, p.z});
        }
    };

    if (iFly) {
        show(jpuckObject, true);
        if (!flyAnimation) FlyAnim();
        cF += dt;
        cruise();
        if (cF >= flyTime + tuning::flyDescent) {
            coinIsVisible = false;
            show(jpuckObject, false);
            gravity = tuning::gravity;
            flyAnimation = false;
            moveDirection.y += dt * -tuning::gravity;
        }
        if (cF >= flyTime + tuning::flyEnd) {
            iFly = false;
            cF = 0;
            setGrav = true;
            GameFlags::SaveMe = true;  // the landing is shielded
        }
    } else if (iPlane) {
        show(planeObject, true);
        if (!planeAnimation) PlaneAnim();
        pl += dt;
        cruise();
        if (pl >= tuning::planeDescent) {
            coinIsVisible = false;
            show(planeObject, false);
            gravity = tuning::planeLandingGravity;
            planeAnimation = false;
            moveDirection.y += dt * -tuning::planeLandingGravity;
        }
        if (pl >= tuning::planeEnd) {
            iPlane = false;
            pl = 0;
            setGrav = true;
            GameFlags::SaveMe = true;
        }
    } else if (setGrav && grounded()) {
        setGrav = false;
        gravity = tuning::gravity;
    }
}

void Controller::RollStep() {
    if (!iRoll) {
        rolling = false;
        if (controller) {
            controller->center = kStandCenter;
            controller->height = kStandHeight;
        }
        if (ShadowPlane) ShadowPlane->setLocalScale(kStandShadow);
        return;
    }

    // A roll starts whenever none is under way: one cut short by a jump or a fall leaves its time
    // part-way, and the next roll still gets its whole length.
    if (grounded() && !iFly && !iPlane && !iJump && !rolling) {
        rolling = true;
        rollTime = 0;
        setAnimation(&AnimationManager::Roll);
        if (controller) {
            controller->center = kRollCenter;
            controller->height = kRollHeight;
        }
        gPower = 1;
        if (ShadowPlane) ShadowPlane->setLocalScale(kRollShadow);
        playSound("Swipe");
    } else if (!grounded() && !iFly && !iPlane && gPower != tuning::fastDropGravity) {
        // A roll asked for in the air pulls the runner down fast.
        gPower = tuning::fastDropGravity;
        playSound("Swipe");
        iRoll = false;
        return;
    }

    rollTime += Time::deltaTime;
    if (rollTime >= tuning::rollTime) {
        // The roll is over: a roll asked for on the next frame is a new one.
        iRoll = false;
        rollTime = 0;
        rolling = false;
    }
}

void Controller::setShadow() {
    if (!ShadowPlane) return;
    ShadowPlane->setActive(!iPlane && !iFly && !iDie && (grounded() || iJump));
    const Vector3 p = gameObject().position();
    if (jumpUsed >= 1) ShadowPlane->setPosition({p.x, p.y + jumpHeight / -7, p.z});
    if (grounded()) {
        const Vector3 lp = gameObject().localPosition();
        ShadowPlane->setPosition({lp.x, 0.1f, lp.z - 0.35f});
    }
}
