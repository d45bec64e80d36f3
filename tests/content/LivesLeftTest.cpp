// The second-chance offer says what it spends and how many extra lives the player has.
#include "app/Session.h"
#include "content/LivesLeft.h"
#include "platform/runtime/UI.h"
#include "support/HeadlessGame.h"

#include <gtest/gtest.h>

TEST(LivesLeft, CountsTheExtraLives) {
    EXPECT_EQ(LivesLeft::textFor(1), "You have 1 extra life");
    EXPECT_EQ(LivesLeft::textFor(3), "You have 3 extra lives");
    EXPECT_EQ(LivesLeft::textFor(0), "You have 0 extra lives");
    EXPECT_EQ(LivesLeft::textFor(-5), "You have 0 extra lives");  // an unreadable count
}

TEST(LivesLeft, TheOfferShowsTheCountAndWhatATapSpends) {
    resetGameState();
    SimOptions o;
    o.seed = 3;
    o.seconds = 6.3;  // the runner meets its first obstacle head-on and the offer is up
    o.ads = "off";
    o.potatoes = 3;
    Session session(o);
    while (session.step()) {}
    GameObject* offer = session.engine().scene().findByName("SaveLifePanel");
    ASSERT_NE(offer, nullptr);
    auto textAt = [&](const char* path) {
        GameObject* o = offer->find(path);
        const Text* t = o ? o->get<Text>() : nullptr;
        return t ? t->text : std::string("(no text at ") + path + ")";
    };
    EXPECT_EQ(textAt("Frame/Offer/Hint/Text"), "You have 3 extra lives");
    EXPECT_EQ(textAt("Frame/Offer/SaveLifeButton/Face/Caption/Text"), "Use 1 extra life");
}
