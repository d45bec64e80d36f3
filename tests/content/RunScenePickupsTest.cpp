// Pickups in the run scene, with the real controller, its timers and the sound manager.
#include "support/HeadlessGame.h"

#include "pickups/itemAbsorb.h"

namespace {

struct RunWithPickups : HeadlessGame {
    RunWithPickups() {
        hover();
        step();
    }
    itemAbsorb& absorb() { return *scene().findObjectOfType<itemAbsorb>(); }
    void give(const std::string& tag) {
        GameObject& p = scene().create(tag).withTag(tag);
        p.setPosition(absorb().gameObject().position());
        ComponentAccess::triggerEnter(absorb(), p.add<SphereCollider>(0.5f, Vector3{0, 0, 0}, true));
    }
};

}  // namespace

TEST(RunScenePickups, EachKindPlaysItsSound) {
    RunWithPickups game;
    struct Case {
        const char* tag;
        const char* sound;
    };
    for (Case c : {Case{"Coin", "Coin"}, Case{"Magnet", "Power"}, Case{"Plane", "Power"}, Case{"Sword", "Item"},
                   Case{"Potato", "Life"}}) {
        const int before = game.played(c.sound);
        game.give(c.tag);
        EXPECT_EQ(game.played(c.sound), before + 1) << c.tag;
    }
    ProtectedPrefs::SetInt("Eggs", 39);
    const int pushes = game.played("Push");
    game.give("Egg");
    game.give("GoldPack");  // no sound of its own, only the pop-up's
    EXPECT_EQ(game.played("Push"), pushes + 2);
    EXPECT_EQ(GameControll::coin, 151);
}

TEST(RunScenePickups, ARepeatMagnetLengthensTheControllersTimerAndItsEntryGoesWithIt) {
    RunWithPickups game;
    ASSERT_EQ(Controller::magnetTime, 10);  // no upgrade bought
    game.give("Magnet");
    game.run(seconds(3));
    game.give("Magnet");
    EXPECT_NEAR(Controller::cM, -7, 0.02);
    Ref<GameObject> entry = game.absorb().mPanel;
    ASSERT_TRUE(entry);

    const int frames = game.stepUntil([] { return !Controller::iMagnet; }, seconds(30));
    EXPECT_NEAR(frames / 60.0, 17, 0.05);
    if (entry) game.step();  // that frame's HUD step may have come before the controller's
    EXPECT_FALSE(entry);
    EXPECT_EQ(game.absorb().pwList->children().size(), 0u);
}
