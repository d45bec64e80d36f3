// src/platform/sdl/PointerMapper.h: turns mouse and touch events into the game's pointer input.
//
// The left mouse button or the first finger down is the primary pointer (press, move, release);
// while one of them holds it, further fingers are extra touches with ids from 1, and a finger that
// lifts or is cancelled ends only its own part. The desktop window maps SDL's events; the web page
// reads the browser's pointer events itself and hands them over as mouse or finger events in
// drawable pixels. SDL's positions become drawable pixels with y up (SDL's y grows downwards;
// mouse positions are in window points, touch positions fractions of the window). Mouse events SDL
// makes up from touches are dropped, so a finger is never seen twice.
#pragma once

#include "platform/runtime/Input.h"

#include <SDL2/SDL_events.h>

#include <cstdint>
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
    // The same, for events already in drawable pixels with y up: the left mouse button pressed or
    // released, the mouse moved (held or hovering), a finger's Began, Moved, Ended or Canceled.
    std::vector<PointerFeed> mouseButton(bool down, float x, float y);
    std::vector<PointerFeed> mouseMove(float x, float y);
    std::vector<PointerFeed> finger(std::int64_t id, TouchPhase phase, float x, float y);
    // Ends every press, as when the window loses the focus (a release would never arrive).
    std::vector<PointerFeed> releaseAll();
    // Hands the feeds to Input for the next frame.
    static void feed(const std::vector<PointerFeed>& feeds);

private:
    enum class Holder { None, Mouse, Finger };
    int extraId(std::int64_t id, bool allocate);

    Holder holder_ = Holder::None;
    std::int64_t primaryFinger_ = 0;
    float lastX_ = 0, lastY_ = 0;
    struct Extra {
        std::int64_t source;
        int id;
        float x, y;
    };
    std::vector<Extra> extras_;
};
