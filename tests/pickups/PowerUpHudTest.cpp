/*
 * Hands power-ups to the player's pickup component and checks the HUD entries it opens, drains and
 * removes. A pickup switches its power-up on and creates an entry under the shared list; each
 * unpaused frame then derives the overlay's fill from the elapsed time, or removes the entry once
 * the power-up is off. Timers and switches are static state in the run state or the component, so
 * the tests can write them directly and use frames of zero length to redraw without moving time.
 */
#include "PickupFixture.h"

#include "platform/runtime/Time.h"

using PowerUpHud = PickupFixture;

namespace {
using Entry = Ref<GameObject> itemAbsorb::*;
using ImageField = Ref<Image> itemAbsorb::*;
using TextureField = std::shared_ptr<Texture> itemAbsorb::*;
}  // namespace

// The four power-ups keep their entries and pictures in separate fields, so each case names its
// fields through member pointers and one loop body checks them all.
TEST_F(PowerUpHud, EachPowerUpOpensOneEntryWithItsPictures) {
    struct Case {
        const char* tag;
        Entry panel;
        ImageField overlay, picture;
        TextureField overlayTexture, pictureTexture;
        float pixelsPerUnit;
    };
    const Case cases[] = {
        {"Magnet", &itemAbsorb::mPanel, &itemAbsorb::mIco, &itemAbsorb::mIco2, &itemAbsorb::mLoad, &itemAbsorb::magnetIco,
         128},
        {"Fly", &itemAbsorb::kPanel, &itemAbsorb::kIco, &itemAbsorb::kIco2, &itemAbsorb::kvLoad, &itemAbsorb::koverIco, 100},
        {"Bots", &itemAbsorb::bPanel, &itemAbsorb::bIco, &itemAbsorb::bIco2, &itemAbsorb::bLoad, &itemAbsorb::botIco, 100},
        {"Star", &itemAbsorb::sPanel, &itemAbsorb::sIco, &itemAbsorb::sIco2, &itemAbsorb::sLoad, &itemAbsorb::starIco, 100},
    };
    RunState::doubleCoinTime = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        give(c.tag);
        GameObject* entry = (absorb->*c.panel).get();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->parent(), absorb->pwList.get());
        EXPECT_EQ((absorb->*c.overlay).get(), entry->child("Icon")->get<Image>());
        EXPECT_EQ((absorb->*c.picture).get(), entry->child("Icon2")->get<Image>());
        // Both images get the same checks: the sprite must cover its whole texture, so its size is
        // read from the texture and not written out here.
        for (auto [image, texture] : {std::pair{c.overlay, c.overlayTexture}, std::pair{c.picture, c.pictureTexture}}) {
            const auto& sprite = (absorb->*image)->sprite;
            ASSERT_TRUE(sprite);
            EXPECT_EQ(sprite->texture, absorb->*texture);
            EXPECT_EQ(sprite->rect.width, float((absorb->*texture)->width));
            EXPECT_EQ(sprite->rect.height, float((absorb->*texture)->height));
            EXPECT_EQ(sprite->pivot, Vector2(0, 0));
            EXPECT_EQ(sprite->pixelsPerUnit, c.pixelsPerUnit);
        }
    }
    // A frame of no length lets the HUD update with the timers standing still, so no entry can run
    // out before the count.
    step(0);
    EXPECT_EQ(hudEntries(), 4u);  // all four on at once, each with its own entry
}

TEST_F(PowerUpHud, OverlaysAreEmptyJustBeforeTheirPowerUpEnds) {
    struct Case {
        const char* tag;
        float* elapsed;
        float* duration;
        ImageField overlay;
        // The overlay shows 1 - elapsed / emptyAt, held between 0 and 1. With a duration of 10
        // that point lies 0.3 before the duration for three of them, and 2.7 after it for Fly.
        float emptyAt;  // with a duration of 10
    };
    const Case cases[] = {
        {"Magnet", &RunState::cM, &RunState::magnetTime, &itemAbsorb::mIco, 9.7f},
        {"Fly", &RunState::cF, &RunState::flyTime, &itemAbsorb::kIco, 12.7f},
        {"Bots", &RunState::cJ, &RunState::doubleJumpTime, &itemAbsorb::bIco, 9.7f},
        {"Star", &itemAbsorb::cointimer, &RunState::doubleCoinTime, &itemAbsorb::sIco, 9.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        *c.duration = 10;
        give(c.tag);
        struct Point {
            float elapsed, fill;
        };
        // For an emptying point of 9.7 these are -3, 0, 4.85, 8.73, 9.7 and 9.8, giving 1, 1, 0.5,
        // 0.1, 0 and 0. A negative time, as an extended power-up has, must not fill past 1.
        for (Point p : {Point{-3, 1}, Point{0, 1}, Point{c.emptyAt / 2, 0.5f}, Point{c.emptyAt - 0.1f * c.emptyAt, 0.1f},
                        Point{c.emptyAt, 0}, Point{c.emptyAt + 0.1f, 0}}) {
            *c.elapsed = p.elapsed;
            step(0);  // no time passes, so the timers stand where they were put
            EXPECT_NEAR((absorb->*c.overlay)->fillAmount(), p.fill, 1e-5) << p.elapsed;
        }
    }
}

TEST_F(PowerUpHud, AnEntryGoesInTheFirstUnpausedFrameAfterItsPowerUpEnds) {
    RunState::magnetTime = RunState::doubleJumpTime = 10;
    give("Magnet");
    give("Bots");
    step();
    // A second reference to the entry, which turns empty when the object is destroyed. It shows
    // that the entry itself is gone, and not just that the field was cleared.
    Ref<GameObject> magnetEntry = absorb->mPanel;

    GameFlags::pause = true;
    Time::timeScale = 0;
    RunState::iMagnet = false;  // the controller switched it off
    // Changed during the pause so that a HUD that still updated would show it: the fill would drop
    // from 1 to about 0.485.
    RunState::cJ = 5;
    step();
    EXPECT_TRUE(magnetEntry);                        // not removed while paused
    EXPECT_FLOAT_EQ(absorb->bIco->fillAmount(), 1);  // nor updated

    GameFlags::pause = false;
    Time::timeScale = 1;
    step();
    EXPECT_FALSE(magnetEntry);
    EXPECT_FALSE(absorb->mPanel);
    // The value set during the pause is used as it stands: 1 - 5 / 9.7 is about 0.485. Nothing in
    // this scene advances cJ.
    EXPECT_NEAR(absorb->bIco->fillAmount(), 1 - 5 / 9.7f, 1e-5);
    EXPECT_EQ(hudEntries(), 1u);
}

TEST_F(PowerUpHud, DoubleCoinsExtendedAfterFourSecondsShowsFullThenDrainsAndEndsWithItsEntry) {
    RunState::doubleCoinTime = 10;
    // The quarter-second frames used from here on are exact in binary, so the timer adds up
    // without rounding and reaches 10 exactly in the last frame.
    give("Star");
    run(4);
    EXPECT_FLOAT_EQ(itemAbsorb::cointimer, 4);
    give("Star");
    // A second pickup takes the duration off the elapsed time instead of setting it to zero: 4 -
    // 10 = -6. The six seconds left are kept, giving 16 in all.
    EXPECT_FLOAT_EQ(itemAbsorb::cointimer, -6);
    run(6);
    EXPECT_FLOAT_EQ(absorb->sIco->fillAmount(), 1);
    run(5);
    // The timer went from -6 to 0 in the last run with the overlay full throughout; now it stands
    // at 5.
    EXPECT_NEAR(absorb->sIco->fillAmount(), 1 - 5 / 9.7f, 1e-5);
    run(4.75f);  // 9.75 s: empty, still on
    EXPECT_FLOAT_EQ(absorb->sIco->fillAmount(), 0);
    ASSERT_TRUE(itemAbsorb::doubleCoin);
    ASSERT_TRUE(absorb->sPanel);
    step(0.25f);  // 16 s after the second pickup: off, and its entry gone in the same frame
    EXPECT_FALSE(itemAbsorb::doubleCoin);
    EXPECT_EQ(itemAbsorb::cointimer, 0);
    EXPECT_FALSE(absorb->sPanel);
    EXPECT_EQ(hudEntries(), 0u);
}

TEST_F(PowerUpHud, ARunStartSwitchesDoubleCoinsOff) {
    itemAbsorb::doubleCoin = true;
    itemAbsorb::cointimer = 3;
    itemAbsorb::getPotato = true;
    GameObject& next = scene().create("Player");
    // Adding a second set of volumes stands for the next run's scene. Its start, in the following
    // frame, clears the static timer and switch that the old run left behind.
    addPickupVolumes(scene(), next);
    step(0);
    EXPECT_FALSE(itemAbsorb::doubleCoin);
    EXPECT_EQ(itemAbsorb::cointimer, 0);
    EXPECT_TRUE(itemAbsorb::getPotato);  // the HUD's to clear
}

TEST_F(PowerUpHud, APickupRightAfterItsPowerUpEndedLeavesNoStaleEntry) {
    RunState::magnetTime = 10;
    give("Magnet");
    step();
    // The controller ends the magnet after this frame's HUD step; the next physics step takes another.
    RunState::iMagnet = false;
    // Has to be taken before the second pickup, which puts its own entry into the same field. The
    // old entry could not be reached through that field afterwards, and would stay in the list if
    // the pickup did not remove it.
    Ref<GameObject> first = absorb->mPanel;
    give("Magnet");
    step();
    EXPECT_FALSE(first);
    EXPECT_TRUE(absorb->mPanel);
    EXPECT_EQ(hudEntries(), 1u);
}
