// Mouse and touch events of the window and the page, as the game's pointer input. No window needed.
#include "run/Controller.h"
#include "support/HeadlessGame.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/sdl/PointerMapper.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

using F = PointerFeed;

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

const PointerMapper::Size kWindow{540, 960};

TEST(PointerMapper, MouseAndFingersBecomeThePrimaryPointerAndExtraTouches) {
    struct Step {
        SDL_Event event;
        std::vector<F> want;
    };
    const std::vector<Step> steps = {
        // The left button: press, drag, release; y flips to grow upwards.
        {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0), {{F::Down, 0, TouchPhase::Began, 10, 959}}},
        {mouseMotion(200, 959), {{F::Move, 0, TouchPhase::Moved, 200, 0}}},
        {mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), {}},
        {mouseButton(SDL_MOUSEBUTTONUP, 200, 959), {{F::Up, 0, TouchPhase::Ended, 200, 0}}},
        {mouseButton(SDL_MOUSEBUTTONUP, 200, 959), {}},  // no second release
        // Mouse events made up from touches are dropped.
        {mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), {}},
        // The first finger is the primary pointer, the others are touches 1, 2, ...
        {finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f), {{F::Down, 0, TouchPhase::Began, 270, 720}}},
        {finger(SDL_FINGERDOWN, 101, 0.1f, 0.5f), {{F::Touch, 1, TouchPhase::Began, 54, 480}}},
        {finger(SDL_FINGERDOWN, 102, 0.9f, 0.5f), {{F::Touch, 2, TouchPhase::Began, 486, 480}}},
        {mouseButton(SDL_MOUSEBUTTONDOWN, 3, 3), {}},  // the finger holds the pointer
        {mouseMotion(3, 3), {}},
        {finger(SDL_FINGERMOTION, 101, 0.2f, 0.5f), {{F::Touch, 1, TouchPhase::Moved, 108, 480}}},
        {finger(SDL_FINGERUP, 101, 0.2f, 0.5f), {{F::Touch, 1, TouchPhase::Ended, 108, 480}}},
        {finger(SDL_FINGERMOTION, 100, 0.5f, 0.5f), {{F::Move, 0, TouchPhase::Moved, 270, 480}}},
        {finger(SDL_FINGERUP, 100, 0.5f, 0.5f), {{F::Up, 0, TouchPhase::Ended, 270, 480}}},
        // Finger 102 stays an extra touch; a new finger takes the free pointer, then id 1 again.
        {finger(SDL_FINGERDOWN, 103, 0, 1), {{F::Down, 0, TouchPhase::Began, 0, 0}}},
        {finger(SDL_FINGERDOWN, 104, 1, 0), {{F::Touch, 1, TouchPhase::Began, 540, 960}}},
        {finger(SDL_FINGERUP, 999, 0, 0), {}},  // a finger never seen
    };
    PointerMapper m;
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(m.map(steps[i].event, kWindow, kWindow), steps[i].want) << "step " << i;

    // Losing the focus ends the press and cancels the extra touches.
    const std::vector<F> released = m.releaseAll();
    ASSERT_EQ(released.size(), 3u);
    EXPECT_EQ(released[0].kind, F::Up);
    EXPECT_EQ(released[1].phase, TouchPhase::Canceled);
    EXPECT_EQ(released[2].phase, TouchPhase::Canceled);
    EXPECT_TRUE(m.releaseAll().empty());
}

TEST(PointerMapper, MousePositionsAreScaledToTheDrawable) {
    PointerMapper m;
    const auto f = m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), kWindow, {1080, 1920});
    ASSERT_EQ(f.size(), 1u);
    EXPECT_FLOAT_EQ(f[0].x, 20);
    EXPECT_FLOAT_EQ(f[0].y, (960 - 1 - 20) * 2);
}

TEST(PointerMapper, APressAndReleaseWithinOneFrameAreBothSeen) {
    Engine e;  // resets the input
    PointerMapper m;
    PointerMapper::feed(m.map(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), kWindow, kWindow));
    PointerMapper::feed(m.map(mouseButton(SDL_MOUSEBUTTONUP, 100, 100), kWindow, kWindow));
    Input::beginFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(100, 859, 0));
    Input::beginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::beginFrame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

// The page's fingers, already in drawable pixels: pointer ids as the browser deals them.
TEST(PointerMapper, OneFingerSteersAndTheOthersOnlyTouch) {
    constexpr TouchPhase Began = TouchPhase::Began, Moved = TouchPhase::Moved, Ended = TouchPhase::Ended,
                         Canceled = TouchPhase::Canceled;
    struct Step {
        std::int64_t id;
        TouchPhase phase;
        float x, y;
        std::vector<F> want;
    };
    const std::vector<Step> steps = {
        {7, Began, 100, 200, {{F::Down, 0, Began, 100, 200}}},
        {8, Began, 300, 200, {{F::Touch, 1, Began, 300, 200}}},
        {7, Began, 100, 200, {}},  // the primary finger again: no second press
        {8, Moved, 310, 190, {{F::Touch, 1, Moved, 310, 190}}},
        {8, Canceled, 0, 0, {{F::Touch, 1, Canceled, 0, 0}}},
        {8, Moved, 320, 180, {}},  // gone with its cancel
        {7, Moved, 150, 200, {{F::Move, 0, Moved, 150, 200}}},
        // A cancelled press ends where the finger was last seen.
        {7, Canceled, 0, 0, {{F::Up, 0, Ended, 150, 200}}},
        {7, Ended, 160, 200, {}},
        // The mouse waits for the finger's press to end; hovering does not move a finger's pointer.
        {9, Began, 50, 60, {{F::Down, 0, Began, 50, 60}}},
    };
    PointerMapper m;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(m.finger(s.id, s.phase, s.x, s.y), s.want) << "step " << i;
    }
    EXPECT_TRUE(m.mouseButton(true, 1, 1).empty());
    EXPECT_TRUE(m.mouseMove(1, 1).empty());
    EXPECT_EQ(m.finger(9, Ended, 70, 60), (std::vector<F>{{F::Up, 0, Ended, 70, 60}}));
    EXPECT_EQ(m.mouseButton(true, 1, 2), (std::vector<F>{{F::Down, 0, Began, 1, 2}}));
    EXPECT_EQ(m.finger(10, Began, 5, 5), (std::vector<F>{{F::Touch, 1, Began, 5, 5}}));  // a finger beside the mouse
}

// The run's swipes from fingers as the page hands them over, at the start of a frame each.
TEST(PointerMapper, ASwipeCountsWhereTheFingerLiftsAndASecondFingerLeavesItAlone) {
    struct Case {
        const char* name;
        bool moveFirst;         // a move short of the threshold before the lift
        bool secondFinger;      // another finger lands, moves and lifts while the first is down
        bool liftInPressFrame;  // pressed and lifted before one frame has begun
    };
    const Case cases[] = {
        {"lifted far, no move", false, false, false},
        {"a short move, then lifted far", true, false, false},
        {"pressed and lifted within one frame", false, false, true},
        {"a second finger comes and goes", false, true, false},
        {"a second finger, a short move, lifted far", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessGame game;
        game.hover();
        game.step();
        PointerMapper m;
        const Vector2 at = game.centre();
        PointerMapper::feed(m.finger(1, TouchPhase::Began, at.x, at.y));
        if (!c.liftInPressFrame) game.step();
        if (c.secondFinger) {
            PointerMapper::feed(m.finger(2, TouchPhase::Began, 100, 100));
            game.step();
            PointerMapper::feed(m.finger(2, TouchPhase::Moved, 900, 900));
        }
        if (c.moveFirst) PointerMapper::feed(m.finger(1, TouchPhase::Moved, at.x - 30, at.y));
        if (c.secondFinger) {
            game.step();
            PointerMapper::feed(m.finger(2, TouchPhase::Ended, 900, 900));
        }
        PointerMapper::feed(m.finger(1, TouchPhase::Ended, at.x - 400, at.y));
        game.step(3);
        EXPECT_EQ(game.controller().curPosition, -2);
        EXPECT_EQ(game.played("Swipe"), 1);
    }
}

}  // namespace
