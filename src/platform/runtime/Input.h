// src/platform/runtime/Input.h: pointer, touches, keys and the screen size, as the game reads them.
//
// A backend (the window, a pointer script, a test) feeds events between frames; the frame loop
// turns them into this frame's state at the start of the frame. Positions are in pixels with
// x to the right and y upwards. The primary pointer (the left mouse button or the first touch)
// also acts as touch 0.
#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <vector>

enum class KeyCode { Escape, F3 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // What the game reads.
    static bool GetMouseButtonDown(int button);  // pressed this frame (primary pointer: button 0)
    static bool GetMouseButtonUp(int button);    // released this frame
    static bool GetMouseButton(int button);      // held
    static Vector3 mousePosition();
    // Where this frame's press began and where this frame's release happened: the pointer may have
    // moved on within the frame. A release seen together with a press came first (a release that
    // follows a press within one frame is held back to the next frame), so it ends the press before.
    static Vector2 pressPosition() { return pressAt_; }
    static Vector2 releasePosition() { return releaseAt_; }
    // This frame's press landed on a button (the ui phase marks it): it is the button's, not a gesture.
    static bool pressOnButton() { return pressOnButton_ && !swallowed_; }
    static void markPressOnButton() { pressOnButton_ = true; }
    static int touchCount() { return static_cast<int>(touches().size()); }
    static const Touch& GetTouch(int i) { return touches().at(static_cast<size_t>(i)); }
    static const std::vector<Touch>& touches() { return swallowed_ ? noTouches_ : touches_; }
    // Presses of the primary pointer seen since the last reset (tools and tests count with it).
    static long long pressCount() { return pressCount_; }
    static bool GetKey(KeyCode key);
    // Pressed this frame (a press and release within one frame still reads as pressed).
    static bool GetKeyDown(KeyCode key);

    // Something on top of the game (an advert) took this frame's input: until the next frame the
    // game reads no press, release, hold, touch or key.
    static void swallow() { swallowed_ = true; }

    // What a backend feeds, between frames.
    static void pointerDown(float x, float y);
    static void pointerMove(float x, float y);
    static void pointerUp(float x, float y);
    // Extra fingers (ids 1 and above); finger 0 is the primary pointer.
    static void touchEvent(int fingerId, TouchPhase phase, float x, float y);
    static void keyDown(KeyCode key);
    static void keyUp(KeyCode key);

    // Sees every primary-pointer event a backend feeds (a session recording uses it): 0 down,
    // 1 move, 2 up, with the position in pixels.
    static inline std::function<void(int kind, float x, float y)> pointerObserver;

    // Drops what the backend fed since the last frame began (a replay shown on screen takes the pointer's
    // place); true when a press of the back key (Escape) was among it.
    static bool discardQueued();

    // Called by the frame loop at the start of every frame.
    static void beginFrame();
    static void reset();

private:
    struct Event {
        enum Kind { Down, Move, Up, TouchEv, KeyDown, KeyUp } kind;
        int finger = 0;
        TouchPhase phase = TouchPhase::Began;
        float x = 0, y = 0;
        KeyCode key = KeyCode::Escape;
    };
    static void applyTouch(int fingerId, TouchPhase phase, Vector2 pos);

    static inline std::vector<Event> queue_;
    static inline std::size_t carried_ = 0;  // events at the queue's front held back from the last frame
    static inline bool down_ = false, up_ = false, held_ = false;
    static inline Vector2 pointer_{0, 0};
    static inline Vector2 pressAt_{0, 0}, releaseAt_{0, 0};
    static inline bool pressOnButton_ = false;
    static inline long long pressCount_ = 0;
    static inline std::vector<Touch> touches_;
    static inline const std::vector<Touch> noTouches_;
    static inline bool swallowed_ = false;
    static inline bool keys_[2] = {false, false};
    static inline bool keysDown_[2] = {false, false};
};

// What the device itself covers at each edge of the screen (a notch, rounded corners, a home bar),
// pixels.
struct ScreenInsets {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// The screen (window or simulated) in pixels.
struct Screen {
    static inline int width = 1080;
    static inline int height = 1920;
    // Pixels per CSS pixel: the page's devicePixelRatio; 1 on the desktop, where a window's pixel
    // is a CSS pixel.
    static inline float pixelRatio = 1;
    // The UI keeps clear of these (the page reads the browser's safe-area insets).
    static inline ScreenInsets safeInsets;
    // The strip at the bottom that the advert banner takes while it shows, pixels (the advert
    // service sets it): the game's UI lives above it.
    static inline float bannerStrip = 0;
};
