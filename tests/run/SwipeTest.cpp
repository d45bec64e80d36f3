// Swipes through the pointer: classification, when a swipe fires, and when input is closed.
#include "support/HeadlessGame.h"

namespace {

using Dir = Controller::SwipeDirection;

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
        {1080, {73, 0}, Dir::Right},
        {1080, {-73, 0}, Dir::Left},
        {1080, {0, 72}, Dir::Null},
        {1080, {0, 73}, Dir::Jump},  // straight up
        {1080, {0, -73}, Dir::Duck},  // straight down
        {1080, {300, 300}, Dir::Null},  // exactly 45 degrees, however long
        {1080, {-300, 300}, Dir::Null},
        {1080, {300, -300}, Dir::Null},
        {1080, {-300, -300}, Dir::Null},
        {1080, {300, 299}, Dir::Right},
        {1080, {299, 300}, Dir::Jump},
        {1080, {-299, 300}, Dir::Jump},
        {1080, {-300, -299}, Dir::Left},
        {1080, {-299, -300}, Dir::Duck},
        {1080, {299, -300}, Dir::Duck},
        {1080, {300, -299}, Dir::Right},
        {540, {37, 0}, Dir::Right},
        {540, {36, 0}, Dir::Null},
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

TEST(Swipe, FiresWhileTheFingerIsDownAndNeverOnThePressFrame) {
    SwipeGame game;
    // Pressed and moved within one frame: the press position is already the moved one.
    game.press(game.centre());
    game.moveTo(game.centre() + Vector2(300, 0));
    game.step(3);
    EXPECT_EQ(game.seen(), Dir::Null);
    // One frame after the finger has travelled far enough, still held.
    game.moveTo(game.centre() + Vector2(400, 0));
    game.step();
    EXPECT_EQ(game.seen(), Dir::Right);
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

TEST(Swipe, IgnoredWhilePausedOrDeadAndAHeldPressResumes) {
    for (bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "paused");
        SwipeGame game;
        (dead ? Controller::iDie : GameControll::pause) = true;
        game.swipe({300, 0});
        EXPECT_EQ(game.seen(), Dir::Null);
        EXPECT_EQ(game.commands(), 0);
    }

    // A press tracked when the game paused is picked up again where the finger is on resuming.
    SwipeGame game;
    game.press(game.centre());
    game.step();
    GameControll::pause = true;
    game.moveTo(game.centre() + Vector2(0, 300));
    game.step();
    EXPECT_EQ(game.seen(), Dir::Null);
    GameControll::pause = false;
    game.step();
    EXPECT_EQ(game.seen(), Dir::Jump);
}
