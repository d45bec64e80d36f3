/*
 * Tracks who holds the one primary pointer, the mouse or a finger, and turns each press, move and
 * release into a short list of feeds. map() scales SDL's positions and passes them to
 * mouseButton(), mouseMove() or finger(). These share the holder, the last primary position and
 * the list of extra fingers, from which releaseAll() ends what is still down. Input sees nothing
 * until feed() is given the list.
 */
#include "platform/sdl/PointerMapper.h"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>

namespace {

// Falls back to 1 when either size is zero or negative, which also avoids dividing by zero.
float ratio(int to, int from) { return from > 0 && to > 0 ? float(to) / float(from) : 1.0f; }

}  // namespace

// Returns 0 for an unknown finger when not allocating, so 0 is never a real id. With ids 1 and 3
// in use, a new finger gets 2.
int PointerMapper::extraId(std::int64_t id, bool allocate) {
    for (const Extra& e : extras_)
        if (e.source == id) return e.id;
    if (!allocate) return 0;
    int next = 1;  // the smallest id not in use
    while (std::any_of(extras_.begin(), extras_.end(), [next](const Extra& e) { return e.id == next; })) ++next;
    extras_.push_back({id, next, 0, 0});
    return next;
}

std::vector<PointerFeed> PointerMapper::map(const SDL_Event& e, Size window, Size drawable) {
    const float sx = ratio(drawable.width, window.width), sy = ratio(drawable.height, window.height);
    auto mouseX = [&](int x) { return float(x) * sx; };
    // In a window 600 high with a drawable of 1200, y 0 becomes 599 * 2 = 1198 and y 599 becomes
    // 0.
    auto mouseY = [&](int y) { return float(window.height - 1 - y) * sy; };
    auto fingerX = [&](float fx) { return fx * float(drawable.width); };
    auto fingerY = [&](float fy) { return (1.0f - fy) * float(drawable.height); };

    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        return mouseButton(e.type == SDL_MOUSEBUTTONDOWN, mouseX(e.button.x), mouseY(e.button.y));
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        return mouseMove(mouseX(e.motion.x), mouseY(e.motion.y));
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touches that SDL makes up from the mouse are dropped, as the mouse events themselves are
        // already mapped.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
        return finger(e.tfinger.fingerId, phase, fingerX(e.tfinger.x), fingerY(e.tfinger.y));
    }
    default: break;
    }
    return {};
}

std::vector<PointerFeed> PointerMapper::mouseButton(bool down, float x, float y) {
    // A press counts only while nobody holds the pointer, a release only while the mouse does, so
    // a click made during a finger's press yields neither.
    if (down ? holder_ != Holder::None : holder_ != Holder::Mouse) return {};
    lastX_ = x;
    lastY_ = y;
    holder_ = down ? Holder::Mouse : Holder::None;
    if (down) return {{PointerFeed::Down, 0, TouchPhase::Began, x, y}};
    return {{PointerFeed::Up, 0, TouchPhase::Ended, x, y}};
}

std::vector<PointerFeed> PointerMapper::mouseMove(float x, float y) {
    // Hovering moves the pointer too; a finger holding it keeps it.
    if (holder_ == Holder::Finger) return {};
    lastX_ = x;
    lastY_ = y;
    return {{PointerFeed::Move, 0, TouchPhase::Moved, x, y}};
}

std::vector<PointerFeed> PointerMapper::finger(std::int64_t id, TouchPhase phase, float x, float y) {
    if (phase == TouchPhase::Stationary) return {};
    if (phase == TouchPhase::Began) {
        if (holder_ == Holder::None) {
            holder_ = Holder::Finger;
            primaryFinger_ = id;
            lastX_ = x;
            lastY_ = y;
            return {{PointerFeed::Down, 0, TouchPhase::Began, x, y}};
        }
        // A repeated Began of the primary finger must not also register it as an extra touch.
        if (holder_ == Holder::Finger && primaryFinger_ == id) return {};
        const int extra = extraId(id, true);
        for (Extra& ex : extras_)
            if (ex.id == extra) ex.x = x, ex.y = y;
        return {{PointerFeed::Touch, extra, TouchPhase::Began, x, y}};
    }
    const bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    if (holder_ == Holder::Finger && primaryFinger_ == id) {
        // A cancelled press ends where the finger was last seen; a lift where it lifted.
        if (phase != TouchPhase::Canceled) {
            lastX_ = x;
            lastY_ = y;
        }
        if (ends) {
            // Extra fingers still down are not promoted: they keep their ids, and the next new
            // finger becomes primary.
            holder_ = Holder::None;
            return {{PointerFeed::Up, 0, TouchPhase::Ended, lastX_, lastY_}};
        }
        return {{PointerFeed::Move, 0, TouchPhase::Moved, x, y}};
    }
    // Not allocating here drops moves and lifts of fingers with no accepted Began, such as those
    // still down after releaseAll().
    const int extra = extraId(id, false);
    if (!extra) return {};
    std::vector<PointerFeed> out{{PointerFeed::Touch, extra, phase, x, y}};
    // Erasing the entry frees its id for the next finger; the feed above already carries it.
    if (ends) std::erase_if(extras_, [&](const Extra& ex) { return ex.id == extra; });
    else
        for (Extra& ex : extras_)
            if (ex.id == extra) ex.x = x, ex.y = y;
    return out;
}

std::vector<PointerFeed> PointerMapper::releaseAll() {
    std::vector<PointerFeed> out;
    if (holder_ != Holder::None) out.push_back({PointerFeed::Up, 0, TouchPhase::Ended, lastX_, lastY_});
    holder_ = Holder::None;
    // Extras end as Canceled at their last stored position, while the primary gets an ordinary Up.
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
