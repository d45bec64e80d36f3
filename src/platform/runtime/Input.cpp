/*
 * Turns events fed between frames into a state that stays steady for the whole frame. The feeding
 * methods only queue; beginFrame clears the one-frame flags, then replays the queue in order, and
 * the getters read the result. Pointer events also drive touch 0 through applyTouch. A release
 * that follows a press in the same frame stops the replay, and it and everything behind it wait
 * for the next frame.
 */
#include "platform/runtime/Input.h"

#include <algorithm>

// Swallowing masks the answer only; the press and hold are still tracked underneath, so a hold
// reads again next frame.
bool Input::GetMouseButtonDown(int button) { return button == 0 && down_ && !swallowed_; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && up_ && !swallowed_; }
bool Input::GetMouseButton(int button) { return button == 0 && held_ && !swallowed_; }
Vector3 Input::mousePosition() { return {pointer_.x, pointer_.y, 0}; }
// The key's enum value is the array index, so a new KeyCode needs longer key arrays and matching
// clears in beginFrame and reset.
bool Input::GetKey(KeyCode key) { return keys_[static_cast<int>(key)] && !swallowed_; }
bool Input::GetKeyDown(KeyCode key) { return keysDown_[static_cast<int>(key)] && !swallowed_; }

void Input::pointerDown(float x, float y) {
    // The observer runs at once, when the event is fed, not when a frame applies it.
    if (pointerObserver) pointerObserver(0, x, y);
    queue_.push_back({Event::Down, 0, TouchPhase::Began, x, y});
}
void Input::pointerMove(float x, float y) {
    if (pointerObserver) pointerObserver(1, x, y);
    queue_.push_back({Event::Move, 0, TouchPhase::Moved, x, y});
}
void Input::pointerUp(float x, float y) {
    if (pointerObserver) pointerObserver(2, x, y);
    queue_.push_back({Event::Up, 0, TouchPhase::Ended, x, y});
}
void Input::touchEvent(int fingerId, TouchPhase phase, float x, float y) {
    queue_.push_back({Event::TouchEv, fingerId, phase, x, y});
}
void Input::keyDown(KeyCode key) { queue_.push_back({Event::KeyDown, 0, TouchPhase::Began, 0, 0, key}); }
void Input::keyUp(KeyCode key) { queue_.push_back({Event::KeyUp, 0, TouchPhase::Began, 0, 0, key}); }

void Input::applyTouch(int fingerId, TouchPhase phase, Vector2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    if (it == touches_.end()) {
        // A finger can enter the list only by beginning; a stray move or end for an unknown finger
        // is dropped.
        if (phase != TouchPhase::Began) return;
        touches_.push_back({fingerId, pos, {0, 0}, TouchPhase::Began});
        return;
    }
    it->deltaPosition = pos - it->position;
    it->position = pos;
    // A touch that began this frame keeps reading as began when it moves in the same frame.
    if (!(it->phase == TouchPhase::Began && phase == TouchPhase::Moved)) it->phase = phase;
}

// With 2 events carried over and 5 queued, the last 3 are searched for Escape and then erased,
// while the first 2 remain for the next frame.
bool Input::discardQueued() {
    // What the last frame held back (a release after a press in one frame) is not new: it stays.
    const auto fresh = queue_.begin() + static_cast<long>(std::min(carried_, queue_.size()));
    const bool back = std::any_of(fresh, queue_.end(),
                                  [](const Event& e) { return e.kind == Event::KeyDown && e.key == KeyCode::Escape; });
    queue_.erase(fresh, queue_.end());
    return back;
}

void Input::beginFrame() {
    // Touches that ended or were cancelled last frame are gone; the others stand still until moved.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    // held_ and keys_ are left alone, as they last until a release arrives.
    down_ = up_ = false;
    swallowed_ = false;
    keysDown_[0] = keysDown_[1] = false;
    pressOnButton_ = false;

    std::vector<Event> events;
    // Swapping empties queue_ first, so that held-back events can be put into it while the old
    // ones are replayed.
    events.swap(queue_);
    carried_ = 0;
    bool pressedThisFrame = false;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        switch (e.kind) {
        case Event::Down:
            // A second press without a release between them is ignored and not counted.
            if (held_) break;
            pointer_ = pressAt_ = {e.x, e.y};
            down_ = held_ = true;
            pressedThisFrame = true;
            ++pressCount_;
            applyTouch(0, TouchPhase::Began, pointer_);
            break;
        case Event::Move:
            pointer_ = {e.x, e.y};
            if (held_) applyTouch(0, TouchPhase::Moved, pointer_);
            break;
        case Event::Up:
            if (!held_) break;
            // For Down, Move, Up, Down in one frame, this frame applies Down and Move and carries
            // 2 events. The next frame applies Up and then Down, so it reads both a release and a
            // new press.
            if (pressedThisFrame) {
                // A press and a release within one frame: the release is seen next frame.
                queue_.insert(queue_.end(), events.begin() + static_cast<long>(i), events.end());
                carried_ = queue_.size();
                // Later key and finger events wait too, which keeps the order in which they were
                // fed.
                return;
            }
            pointer_ = releaseAt_ = {e.x, e.y};
            up_ = true;
            held_ = false;
            applyTouch(0, TouchPhase::Ended, pointer_);
            break;
        case Event::TouchEv:
            // The pointer events already maintain touch 0, so taking it here as well would apply
            // it twice.
            if (e.finger == 0) break;
            applyTouch(e.finger, e.phase, {e.x, e.y});
            break;
        case Event::KeyDown:
            // A repeated key-down while the key is held does not read as a new press.
            if (!keys_[static_cast<int>(e.key)]) keysDown_[static_cast<int>(e.key)] = true;
            keys_[static_cast<int>(e.key)] = true;
            break;
        case Event::KeyUp: keys_[static_cast<int>(e.key)] = false; break;
        }
    }
}

void Input::reset() {
    queue_.clear();
    carried_ = 0;
    // The observer is dropped as well, so whoever records must set it again after a reset.
    pointerObserver = nullptr;
    down_ = up_ = held_ = false;
    swallowed_ = pressOnButton_ = false;
    pointer_ = pressAt_ = releaseAt_ = {0, 0};
    pressCount_ = 0;
    touches_.clear();
    keys_[0] = keys_[1] = false;
    keysDown_[0] = keysDown_[1] = false;
}
