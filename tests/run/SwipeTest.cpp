// Swipes through the pointer: classification, when a swipe fires, and when input is closed.
#include "flow/GameControll.h"
#include "run/Controller.h"
#include "support/HeadlessGame.h"

#include "platform/runtime/UI.h"

#include <vector>

namespace {

using Dir = Controller::SwipeDirection;
enum class PointerKind { Down, Move, Up };

// A runner that shows every command it gets: it hovers (no floor needed) and wears boots, so a jump
// is taken even in the air; a roll request shows as a roll or, in the air, as a fast drop.
struct SwipeGame : HeadlessGame {
    explicit SwipeGame(Options o = Options()) : HeadlessGame(o) {
        hover();
        step();
        Controller::doubleJump = true;
    }
    Dir seen() {
        Controller& c = controller();
        if (c.curPosition > 0) return Dir::Right;
        if (c.curPosition < 0) return Dir::Left;
        if (c.jumpUsed > 0) return Dir::Jump;
        if (Controller::iRoll || c.gPower == 5) return Dir::Duck;
        return Dir::Null;
    }
    int commands() { return played("Swipe") + played("Jump"); }
};

const char* name(Dir d) {
    switch (d) {
    case Dir::Null: return "Null";
    case Dir::Duck: return "Duck";
    case Dir::Jump: return "Jump";
    case Dir::Right: return "Right";
    case Dir::Left: return "Left";
    }
    return "?";
}

}  // namespace

TEST(Swipe, ClassifiesByLengthAndAngle) {
    struct Case {
        int screenWidth;
        Vector2 drag;  // y up
        Dir expected;
    };
    const Case cases[] = {
        {1080, {72, 0}, Dir::Null},  // not longer than a fifteenth of the width
        {1080, {73, 0}, Dir::Right},     {1080, {-73, 0}, Dir::Left},     {1080, {0, 72}, Dir::Null},
        {1080, {0, 73}, Dir::Jump},     // straight up
        {1080, {0, -73}, Dir::Duck},    // straight down
        {1080, {300, 300}, Dir::Null},  // exactly 45 degrees, however long
        {1080, {-300, 300}, Dir::Null},  {1080, {300, -300}, Dir::Null},  {1080, {-300, -300}, Dir::Null},
        {1080, {300, 299}, Dir::Right},  {1080, {299, 300}, Dir::Jump},   {1080, {-299, 300}, Dir::Jump},
        {1080, {-300, -299}, Dir::Left}, {1080, {-299, -300}, Dir::Duck}, {1080, {299, -300}, Dir::Duck},
        {1080, {300, -299}, Dir::Right}, {540, {37, 0}, Dir::Right},      {540, {36, 0}, Dir::Null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.screenWidth << " wide, drag (" << c.drag.x << ", " << c.drag.y << ")");
        SwipeGame game{{.screenWidth = c.screenWidth}};
        game.press(game.centre());
        game.step();
        game.moveTo(game.centre() + c.drag);
        game.step();
        EXPECT_STREQ(name(game.seen()), name(c.expected));
    }
}

TEST(Swipe, FiresWhileTheFingerIsDownAndTravelWithinThePressFrameCounts) {
    SwipeGame game;
    // Pressed and moved within one frame: the swipe counts from where the press began.
    game.press(game.centre());
    game.moveTo(game.centre() + Vector2(300, 0));
    game.step();
    EXPECT_EQ(game.seen(), Dir::Right);
    game.release();
    game.step();

    // Short of the threshold nothing yet; one frame after the finger has travelled far enough, still held.
    game.press(game.centre());
    game.moveTo(game.centre() + Vector2(-50, 0));
    game.step();
    EXPECT_EQ(game.controller().curPosition, 2);
    game.moveTo(game.centre() + Vector2(-400, 0));
    game.step();
    EXPECT_EQ(game.controller().curPosition, 0);
    EXPECT_EQ(game.commands(), 2);
}

TEST(Swipe, AZigZagGivesOnlyTheFirstCommandUntilTheNextPress) {
    SwipeGame game;
    game.press(game.centre());
    game.step();
    for (Vector2 to : {Vector2(100, 0), Vector2(-200, 0), Vector2(-200, 300), Vector2(100, -300)}) {
        game.moveTo(game.centre() + to);
        game.step();
    }
    EXPECT_EQ(game.seen(), Dir::Right);
    EXPECT_EQ(game.commands(), 1);
    game.release();
    game.step();

    game.swipe({-300, 0});
    EXPECT_EQ(game.controller().curPosition, 0);
    EXPECT_EQ(game.commands(), 2);
}

TEST(Swipe, ATapDoesNothing) {
    SwipeGame game;
    game.press(game.centre());
    game.release();
    game.step(3);
    // The press has ended: a later drag without a new press is not a swipe.
    game.moveTo(game.centre() + Vector2(300, 0));
    game.step();
    EXPECT_EQ(game.seen(), Dir::Null);
    EXPECT_EQ(game.commands(), 0);
}

TEST(Swipe, IgnoredWhilePausedOrDeadAndAPressHeldThroughIsDropped) {
    for (bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "paused");
        SwipeGame game;
        (dead ? Controller::iDie : GameControll::pause) = true;
        game.swipe({300, 0});
        EXPECT_EQ(game.seen(), Dir::Null);
        EXPECT_EQ(game.commands(), 0);
    }

    // A press tracked when the gate closed is gone when it opens again, however far the finger goes.
    for (bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "held through a death" : "held through a pause");
        SwipeGame game;
        game.press(game.centre());
        game.step();
        bool& gate = dead ? Controller::iDie : GameControll::pause;
        gate = true;
        game.moveTo(game.centre() + Vector2(0, 300));
        game.step();
        gate = false;
        game.step();
        game.moveTo(game.centre() + Vector2(0, 600));
        game.step();
        game.release();
        game.step();
        EXPECT_EQ(game.seen(), Dir::Null);
        EXPECT_EQ(game.commands(), 0);
    }
}

// ---- the run's own buttons ----

namespace {

// A tap on the button of that name in the run scene: pressed in one frame, released in the next.
void tap(HeadlessGame& game, const char* name) {
    const auto at = Button::screenCentre(game.scene(), name);
    ASSERT_TRUE(at.has_value()) << name << " is not shown";
    game.press(*at);
    game.step();
    game.release();
    game.step();
}

}  // namespace

TEST(Swipe, PauseThenContinueMovesNothingInPortraitOrLandscape) {
    for (Vector2 size : {Vector2(1080, 1920), Vector2(1920, 1080)}) {
        SCOPED_TRACE(::testing::Message() << size.x << "x" << size.y);
        SwipeGame game{{.screenWidth = int(size.x), .screenHeight = int(size.y)}};
        game.step(5);
        tap(game, "PauseButton");
        ASSERT_TRUE(GameControll::pause);
        tap(game, "ContinueButton");
        game.run(seconds(GameControll::kCountSeconds + 0.1));  // the count before the run goes on
        ASSERT_FALSE(GameControll::pause);
        game.step(5);
        EXPECT_EQ(game.seen(), Dir::Null);
        EXPECT_EQ(game.commands(), 0);

        // A press that lands on a button is the button's even while the game runs.
        const auto pauseAt = Button::screenCentre(game.scene(), "PauseButton");
        ASSERT_TRUE(pauseAt.has_value());
        game.press(*pauseAt);
        game.moveTo(game.centre());
        game.step();
        game.release();
        game.step();
        EXPECT_EQ(game.commands(), 0);
    }
}

TEST(Swipe, NoMoveAtARevive) {
    SwipeGame game;
    ProtectedPrefs::SetInt("Potatos", 1);
    game.step(5);
    // The finger is down, far from the offer's dial, when the runner dies.
    game.press({540, 1800});
    game.step();
    Controller::iDie = true;
    game.step(3);
    game.release();
    game.step();
    tap(game, "SaveLifeButton");
    ASSERT_FALSE(Controller::iDie);
    ASSERT_TRUE(GameControll::SaveMe);
    game.step(10);
    EXPECT_EQ(game.seen(), Dir::Null);
    EXPECT_EQ(game.commands(), 0);

    // The first swipe after the revive acts.
    game.swipe({-300, 0});
    EXPECT_EQ(game.seen(), Dir::Left);
}

namespace {

// One swipe every 0.3 s, each as a pointer script gives it at any frame rate: the events at their
// times, each in the frame that covers its time.
struct TimedPointer {
    double at;
    PointerKind kind;
    Vector2 offset;  // from the centre
};

std::vector<TimedPointer> swipeEvery(double spacing, int count, double travelTime, double holdTime) {
    std::vector<TimedPointer> out;
    for (int k = 0; k < count; ++k) {
        const double t = 0.2 + spacing * k;
        const float dir = (k % 4 == 0 || k % 4 == 3) ? 1.0f : -1.0f;  // right, left, left, right, ...
        out.push_back({t, PointerKind::Down, {0, 0}});
        if (travelTime > 0) {  // otherwise the whole travel shows only where the finger is lifted
            out.push_back({t + travelTime * 0.3, PointerKind::Move, {dir * 50, 0}});  // short of the threshold
            out.push_back({t + travelTime, PointerKind::Move, {dir * 200, 0}});
        }
        out.push_back({t + holdTime, PointerKind::Up, {dir * 200, 0}});
    }
    return out;
}

}  // namespace

TEST(Swipe, EverySwipeOfAScriptActsOnceAtThirtyFramesASecondAndAbove) {
    struct Shape {
        const char* name;
        double travel, hold;
    };
    // Held until the next press (its release and the next press can share a frame), and quick flicks.
    const Shape shapes[] = {{"held", 0.03, 0.3}, {"flick", 0.01, 0.016}, {"slow", 0.12, 0.25}, {"lifted far", 0, 0.3}};
    constexpr int kSwipes = 12;
    for (int fps : {30, 45, 60, 120}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(::testing::Message() << fps << " fps, " << shape.name);
            SwipeGame game{{.fps = fps}};
            const auto script = swipeEvery(0.3, kSwipes, shape.travel, shape.hold);
            size_t next = 0;
            const double start = Time::time;
            for (int frame = 0; frame < fps * 5; ++frame) {
                const double frameEnd = start + double(frame + 1) / fps;
                for (; next < script.size() && script[next].at <= frameEnd; ++next) {
                    const Vector2 p = game.centre() + script[next].offset;
                    switch (script[next].kind) {
                    case PointerKind::Down: game.press(p); break;
                    case PointerKind::Move: game.moveTo(p); break;
                    case PointerKind::Up: Input::pointerUp(p.x, p.y); break;
                    }
                }
                game.step();
            }
            EXPECT_EQ(game.played("Swipe"), kSwipes);
            EXPECT_EQ(game.played("Hit"), 0);  // a swipe that acted twice would bump at the edge
            EXPECT_EQ(game.controller().curPosition, 0);
        }
    }
}
