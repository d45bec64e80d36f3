// src/platform/sdl/PointerMapper.h: turns SDL's mouse and touch events into the game's pointer input.
//
// The left mouse button or the first finger down is the primary pointer (press, move, release);
// while one of them holds it, further fingers are extra touches with ids from 1. Positions become
// drawable pixels with y up (SDL's y grows downwards; mouse positions are in window points, touch
// positions fractions of the window). Mouse events SDL makes up from touches are dropped, so a
// finger is never seen twice.
#pragma once

#include "platform/Input.h"

#include <SDL2/SDL_events.h>

#include <vector>

struct PointerFeed {
    enum Kind { Down, Move, Up, Touch };
    Kind kind;
    int finger = 0;  // Touch: the game's id, 1 and above
    TouchPhase phase = TouchPhase::Began;
    float x = 0, y = 0;
    bool operator==(const PointerFeed&) const = default;
};

class PointerMapper {
public:
    struct Size {
        int width, height;
    };

    // What the event means to the game; nothing for events that are not pointer input.
    std::vector<PointerFeed> map(const SDL_Event& e, Size window, Size drawable);
    // Ends every press, as when the window loses the focus (a release would never arrive).
    std::vector<PointerFeed> releaseAll();
    // Hands the feeds to Input for the next frame.
    static void feed(const std::vector<PointerFeed>& feeds);

private:
    enum class Holder { None, Mouse, Finger };
    int extraId(SDL_FingerID id, bool allocate);

    Holder holder_ = Holder::None;
    SDL_FingerID primaryFinger_ = 0;
    float lastX_ = 0, lastY_ = 0;
    struct Extra {
        SDL_FingerID sdl;
        int id;
        float x, y;
    };
    std::vector<Extra> extras_;
};
