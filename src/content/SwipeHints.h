// src/content/SwipeHints.h: the first-run hints of the run: a small animated hand over a line of
// text, "Swipe to change lanes", "Swipe up to jump", "Swipe down to roll", over the first seconds
// of a run until the player has made each of the four swipes once.
//
// The swipes made are saved as bits of one int under "SwipeHints", so a hint learnt stays learnt
// across runs and launches; a missing or unreadable value reads as none made. The hints only watch
// the swipes the runner's controller acts on (the way the finger went, not the lane changes, bumps
// or stumbles that follow); they change nothing in the run.
#pragma once

#include "platform/runtime/GameObject.h"

#include <cstdint>

class Image;
class Text;
class Controller;

class SwipeHints : public Behaviour {
public:
    // Bits of the saved value.
    static constexpr std::int32_t kLeft = 1, kRight = 2, kJump = 4, kRoll = 8, kAll = 15;
    static constexpr const char* kKey = "SwipeHints";
    // The hints show from kFrom to kUntil seconds of run time.
    static constexpr float kFrom = 0.8f, kUntil = 14;

    // The swipes made so far, as saved.
    static std::int32_t made();
    // The hint to show for those swipes made: lanes first, then jump, then roll; nullptr once all
    // four are made.
    static const char* hintFor(std::int32_t madeBits);

    Ref<GameObject> panel;  // the hint's object, shown while a hint is up
    Ref<Text> text;
    Ref<GameObject> hand;  // moves along the swipe it shows
    Ref<Image> handImage;  // fades in and out with each stroke

protected:
    void Start() override;
    void Update() override;

private:
    void watch();
    void note(std::int32_t bits);
    void showHand(std::int32_t madeBits);

    Controller* runner = nullptr;
    std::int32_t bits = 0;
    float runTime = 0;
    Vector2 handHome{0, 0};
};

// Adds the hints to the run's HUD canvas.
SwipeHints& addSwipeHints(Scene& scene, GameObject& canvas);

// Draws the hand the hints show, so that the first run finds it made. Safe on a thread of its own.
void prepareSwipeHints();
