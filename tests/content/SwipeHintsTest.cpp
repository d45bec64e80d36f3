// The first-run hints: which hint shows, each gone once its swipe is made, the swipes kept in the
// saved key "SwipeHints" across runs, and the run itself the same with or without them.
#include "content/SwipeHints.h"

#include "run/Controller.h"
#include "support/HeadlessGame.h"

#include "platform/runtime/UI.h"

#include <gtest/gtest.h>

namespace {

// Each swipe is 300 along one axis and 0 along the other, so its direction is never in doubt;
// positive y is up.
constexpr Vector2 kLeft{-300, 0}, kRight{300, 0}, kUp{0, 300}, kDown{0, -300};

// The hint on screen, or "" when none is.
std::string hintShown(HeadlessGame& game) {
    // No hint object gives "", but a hint whose label can't be reached gives "(no text)", so a
    // changed object tree can't pass for a hidden hint where "" is expected.
    GameObject* hint = game.scene().findByName("SwipeHint");
    if (!hint) return "";
    GameObject* line = hint->find("HintFrame/HintPill/Text/Text");
    return line && line->get<Text>() ? line->get<Text>()->text : "(no text)";
}

}  // namespace

TEST(SwipeHints, TheHintForTheSwipesMade) {
    struct Case {
        std::int32_t made;
        const char* hint;
    };
    // The lanes hint needs both side swipes: right, jump and roll together still leave it up
    // because left is missing. After that jump comes before roll, whichever was made first.
    const Case cases[] = {
        {0, "Swipe to change lanes"},
        {SwipeHints::kLeft, "Swipe to change lanes"},
        {SwipeHints::kRight | SwipeHints::kJump | SwipeHints::kRoll, "Swipe to change lanes"},
        {SwipeHints::kLeft | SwipeHints::kRight, "Swipe up to jump"},
        {SwipeHints::kLeft | SwipeHints::kRight | SwipeHints::kRoll, "Swipe up to jump"},
        {SwipeHints::kLeft | SwipeHints::kRight | SwipeHints::kJump, "Swipe down to roll"},
    };
    for (const Case& c : cases) EXPECT_STREQ(SwipeHints::hintFor(c.made), c.hint) << c.made;
    // With every swipe made the result is a null pointer, not an empty string, so it is checked
    // apart from the table; a caller has to test for null before using it as text.
    EXPECT_EQ(SwipeHints::hintFor(SwipeHints::kAll), nullptr);
}

TEST(SwipeHints, EachHintGoesOnceItsSwipeIsMadeAndTheSwipesAreSaved) {
    HeadlessGame game;
    game.run(seconds(0.5));
    EXPECT_EQ(hintShown(game), "");  // not in the run's first moments
    // 1.1 seconds into the run by now, so the first hint has to come up between 0.5 and 1.1.
    game.run(seconds(0.6));
    EXPECT_EQ(hintShown(game), "Swipe to change lanes");
    game.swipe(kLeft);
    EXPECT_EQ(hintShown(game), "Swipe to change lanes");  // the other way is still to learn
    EXPECT_EQ(ProtectedPrefs::GetInt("SwipeHints"), SwipeHints::kLeft);
    game.swipe(kRight);
    EXPECT_EQ(hintShown(game), "Swipe up to jump");
    game.swipe(kUp);
    game.run(seconds(1));
    EXPECT_EQ(hintShown(game), "Swipe down to roll");
    game.swipe(kDown);
    EXPECT_EQ(hintShown(game), "");
    EXPECT_EQ(ProtectedPrefs::GetInt("SwipeHints"), SwipeHints::kAll);
}

// What counts is the way the finger went: a swipe into the edge of the street, or into a wall whose
// stumble bounces the runner back the other way, is that one swipe only.
TEST(SwipeHints, OnlyTheSwipesMadeCountNotTheLaneChangesTheyLeadTo) {
    REQUIRE_COLLISIONS();
    HeadlessGame game;
    game.run(seconds(1));
    Controller::zombieFollow = false;
    game.addBox("Obstracles", {-3, 0, -5}, {-0.7f, 3, 200});  // a wall along the left lane
    game.swipe(kLeft);
    game.run(seconds(0.5));
    ASSERT_TRUE(Controller::zombieFollow);        // the wall was met
    ASSERT_EQ(game.controller().curPosition, 0);  // and bounced the runner back right
    EXPECT_EQ(ProtectedPrefs::GetInt("SwipeHints"), SwipeHints::kLeft);
    EXPECT_EQ(hintShown(game), "Swipe to change lanes");

    game.controller().curPosition = 2;  // in the right lane: a right swipe moves nowhere
    game.swipe(kRight);
    EXPECT_EQ(game.controller().curPosition, 2);
    EXPECT_EQ(ProtectedPrefs::GetInt("SwipeHints"), SwipeHints::kLeft | SwipeHints::kRight);
    EXPECT_EQ(hintShown(game), "Swipe up to jump");
}

TEST(SwipeHints, ARunStartsFromTheSavedSwipes) {
    struct Case {
        const char* name;
        std::function<void()> save;
        const char* hint;
    };
    // The numbers are the swipe bits added up: 7 lacks only the roll, 15 has all four. A string
    // under the key counts as nothing saved.
    const Case cases[] = {
        {"nothing saved", [] {}, "Swipe to change lanes"},
        {"lanes and jump learnt", [] { ProtectedPrefs::SetInt("SwipeHints", 7); }, "Swipe down to roll"},
        {"all learnt", [] { ProtectedPrefs::SetInt("SwipeHints", 15); }, ""},
        {"unreadable", [] { ProtectedPrefs::SetString("SwipeHints", "many"); }, "Swipe to change lanes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessGame game;  // a fresh saved state
        c.save();
        // The game already has its scene before the save is made, so the scene is loaded again for
        // the hints to start from the saved value.
        game.engine.loadSceneNow("main");
        game.run(seconds(2));
        EXPECT_EQ(hintShown(game), c.hint);
    }
}

TEST(SwipeHints, TheHintsShowOnlyOverTheFirstSeconds) {
    HeadlessGame game;
    // No swipe is made here, so time alone takes the hint down: the checks fall one second before
    // kUntil and one second after it.
    game.run(seconds(SwipeHints::kUntil - 1));
    EXPECT_NE(hintShown(game), "");
    game.run(seconds(2));
    EXPECT_EQ(hintShown(game), "");
}

TEST(SwipeHints, TheRunIsTheSameWithOrWithoutThem) {
    auto play = [](std::int32_t saved) {
        HeadlessGame game;
        ProtectedPrefs::SetInt("SwipeHints", saved);
        game.engine.loadSceneNow("main");
        game.run(seconds(1));
        game.swipe(kLeft);
        game.swipe(kUp);
        game.run(seconds(1));
        game.swipe(kDown);
        game.run(seconds(1));
        // Distance is class-wide, so its value is copied into the pair before the next play starts
        // over.
        return std::make_pair(game.player().position(), Controller::Distance);
    };
    const auto fresh = play(0);
    const auto learnt = play(SwipeHints::kAll);
    // Compared exactly, without a tolerance: the hints may not shift the run even by a rounding
    // step.
    EXPECT_EQ(fresh.first, learnt.first);
    EXPECT_EQ(fresh.second, learnt.second);
}
