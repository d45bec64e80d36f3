/*
 * Turns one SDL event at a time into a list of pointer feeds, which feed() then hands to Input.
 * The state kept between calls is who holds the primary pointer, its last position, and a table
 * pairing each extra finger with a small id. That state decides what an event means: the same
 * finger-down is a primary press when nobody holds the pointer and an extra touch otherwise.
 * releaseAll() ends whatever the state says is down, so it must see every press that map()
 * reported.
 */
#include "platform/sdl/PointerMapper.h"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>

namespace {

// Drawable pixels per window point: 1600 over 800 gives 2. A size of zero or less on either side
// gives 1, so nothing divides by zero.
float ratio(int to, int from) { return from > 0 && to > 0 ? float(to) / float(from) : 1.0f; }

}  // namespace

// Returns 0 for an unknown finger when not allocating; ids start at 1, so callers can test the
// result as a condition.
int PointerMapper::extraId(SDL_FingerID id, bool allocate) {
    for (const Extra& e : extras_)
        if (e.sdl == id) return e.id;
    if (!allocate) return 0;
    // With ids 1 and 3 in use the next is 2.
    int next = 1;  // the smallest id not in use
    while (std::any_of(extras_.begin(), extras_.end(), [next](const Extra& e) { return e.id == next; })) ++next;
    extras_.push_back({id, next, 0, 0});
    return next;
}

std::vector<PointerFeed> PointerMapper::map(const SDL_Event& e, Size window, Size drawable) {
    std::vector<PointerFeed> out;
    const float sx = ratio(drawable.width, window.width), sy = ratio(drawable.height, window.height);
    auto mouseAt = [&](int x, int y) {
        lastX_ = float(x) * sx;
        // Rows count from 0, so in a window 600 high the top row becomes 599 and the bottom row 0
        // before scaling.
        lastY_ = float(window.height - 1 - y) * sy;
    };
    auto fingerAt = [&](float fx, float fy, float& x, float& y) {
        x = fx * float(drawable.width);
        y = (1.0f - fy) * float(drawable.height);
    };

    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || holder_ != Holder::None) break;
        mouseAt(e.button.x, e.button.y);
        holder_ = Holder::Mouse;
        out.push_back({PointerFeed::Down, 0, TouchPhase::Began, lastX_, lastY_});
        break;
    case SDL_MOUSEBUTTONUP:
        // A release counts if the mouse made the press, so one arriving after releaseAll() gives
        // nothing.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || holder_ != Holder::Mouse) break;
        mouseAt(e.button.x, e.button.y);
        holder_ = Holder::None;
        out.push_back({PointerFeed::Up, 0, TouchPhase::Ended, lastX_, lastY_});
        break;
    case SDL_MOUSEMOTION:
        // Hovering moves the pointer too; a finger holding it keeps it.
        if (e.motion.which == SDL_TOUCH_MOUSEID || holder_ == Holder::Finger) break;
        mouseAt(e.motion.x, e.motion.y);
        out.push_back({PointerFeed::Move, 0, TouchPhase::Moved, lastX_, lastY_});
        break;
    case SDL_FINGERDOWN: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        float x, y;
        fingerAt(e.tfinger.x, e.tfinger.y, x, y);
        if (holder_ == Holder::None) {
            holder_ = Holder::Finger;
            primaryFinger_ = e.tfinger.fingerId;
            lastX_ = x;
            lastY_ = y;
            out.push_back({PointerFeed::Down, 0, TouchPhase::Began, x, y});
        } else if (!(holder_ == Holder::Finger && primaryFinger_ == e.tfinger.fingerId)) {
            // Reached by a second finger, or by any finger while the mouse holds the pointer. A
            // repeated down of the primary finger is ignored.
            const int id = extraId(e.tfinger.fingerId, true);
            for (Extra& ex : extras_)
                if (ex.id == id) ex.x = x, ex.y = y;
            out.push_back({PointerFeed::Touch, id, TouchPhase::Began, x, y});
        }
        break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const bool up = e.type == SDL_FINGERUP;
        float x, y;
        fingerAt(e.tfinger.x, e.tfinger.y, x, y);
        if (holder_ == Holder::Finger && primaryFinger_ == e.tfinger.fingerId) {
            // Kept so that releaseAll() can end the press where the finger last was.
            lastX_ = x;
            lastY_ = y;
            if (up) holder_ = Holder::None;
            out.push_back({up ? PointerFeed::Up : PointerFeed::Move, 0, up ? TouchPhase::Ended : TouchPhase::Moved, x, y});
        } else if (const int id = extraId(e.tfinger.fingerId, false)) {
            out.push_back({PointerFeed::Touch, id, up ? TouchPhase::Ended : TouchPhase::Moved, x, y});
            // The id becomes free for the next finger once the end is reported.
            if (up) std::erase_if(extras_, [&](const Extra& x2) { return x2.id == id; });
            else
                for (Extra& ex : extras_)
                    if (ex.id == id) ex.x = x, ex.y = y;
        }
        break;
    }
    default: break;
    }
    return out;
}

// Forgetting the fingers here means later motion or lifting of one still on the glass is dropped
// until it goes down again.
std::vector<PointerFeed> PointerMapper::releaseAll() {
    std::vector<PointerFeed> out;
    if (holder_ != Holder::None) out.push_back({PointerFeed::Up, 0, TouchPhase::Ended, lastX_, lastY_});
    holder_ = Holder::None;
    for (const Extra& e : extras_) out.push_back({PointerFeed::Touch, e.id, TouchPhase::Canceled, e.x, e.y});
    extras_.clear();
    return out;
}

void PointerMapper::feed(const std::vector<PointerFeed>& feeds) {
    for (const PointerFeed& f : feeds) {
        switch (f.kind) {
        case PointerFeed::Down: Input::pointerDown(f.x, f.y); break;
        case PointerFeed::Move: Input::pointerMove(f.x, f.y); break;
        case PointerFeed::Up: Input::pointerUp(f.x, f.y); break;
        case PointerFeed::Touch: Input::touchEvent(f.finger, f.phase, f.x, f.y); break;
        }
    }
}
