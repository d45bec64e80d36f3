#include "meta/CharRotate.h"

void CharRotate::Update() {
    // The turn is per frame, not per second: a drag's direction is fixed by its first movement.
    if (hasSwiped && Player) {
        if (deltaX > 0) Player->rotate({0, 3, 0});
        else if (deltaX < 0) Player->rotate({0, -3, 0});
    }
    for (const Touch& t : Input::touches()) {
        switch (t.phase) {
        case TouchPhase::Began: initialTouch = t; break;
        case TouchPhase::Moved:
            if (!hasSwiped) {
                deltaX = initialTouch.position.x - t.position.x;
                distance = std::abs(deltaX);
                if (distance != 0) hasSwiped = true;
            }
            break;
        case TouchPhase::Ended:
            initialTouch = Touch{};
            hasSwiped = false;
            break;
        default: break;
        }
    }
}
