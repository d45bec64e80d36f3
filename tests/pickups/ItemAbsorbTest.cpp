/*
 * Puts pickups in the player's way with the fixture's give and checks what they leave behind:
 * coins and timers in static fields, counts in the saved store, entries on the HUD, effects in the
 * scene and pop-ups in a shared window. Many results are read straight after give, while
 * destruction and HUD entries are read after a step, and closing windows after run has let time
 * pass. Static and saved values outlast a single pickup, so tests with several cases set or clear
 * them as they go.
 */
#include "PickupFixture.h"

#include "pickups/Catalogue.h"
#include "platform/runtime/Animation.h"
#include "run/RunTuning.h"

#include <climits>

using Pickups = PickupFixture;

TEST_F(Pickups, CoinsAndBagsCreditTheRunOnce) {
    struct Case {
        const char* tag;
        bool doubleCoins;
        int credit;
    };
    // Read from the table, so a changed bag reward does not break this test.
    const int bag = pickupType("GoldPack").reward.coins;
    for (const Case& c : {Case{"Coin", false, tuning::coinValue}, Case{"Coin", true, 2 * tuning::coinValue},
                          Case{"GoldPack", false, bag}, Case{"GoldPack", true, 2 * bag}, Case{"Obstracles", false, 0}}) {
        SCOPED_TRACE(std::string(c.tag) + (c.doubleCoins ? " double" : ""));
        // Starting above zero shows that the credit is added and does not replace the balance: a
        // bag of 150 under double coins must give 310.
        GameFlags::coin = 10;
        itemAbsorb::doubleCoin = c.doubleCoins;
        Stats::reset();
        GameObject& p = give(c.tag);
        // Reported again before it is gone (a second collider, a second step): it has paid already.
        ComponentAccess::triggerEnter(*absorb, colliderOf(p));
        // Taken before the step, because p no longer refers to a live object once the pickup is
        // destroyed.
        Ref<GameObject> pickup = p;
        step();
        EXPECT_EQ(GameFlags::coin, 10 + c.credit);
        EXPECT_EQ(bool(pickup), c.credit == 0);  // taken pickups are destroyed, others left alone
        EXPECT_EQ(Stats::get(std::string("pickup.") + c.tag), c.credit ? 1 : 0);
    }
}

TEST_F(Pickups, RepeatPowerUpsLengthenTheRunningOneWithoutASecondEntry) {
    struct Case {
        const char* tag;
        // Points at the static flag and timers of the power-up, so one loop can drive kinds that
        // keep their state in different classes.
        bool* flag;
        float* elapsed;
        float* duration;
        // A repeat subtracts the full duration from the elapsed time. With 3 of 10 seconds gone,
        // the timer goes to -7 and has 17 left: the 7 that remained plus 10 more.
        float elapsedBefore, durationValue, elapsedAfter;
    };
    const Case cases[] = {
        {"Magnet", &RunState::iMagnet, &RunState::cM, &RunState::magnetTime, 3, 10, -7},
        {"Fly", &RunState::iFly, &RunState::cF, &RunState::flyTime, 4, 10, -6},
        {"Bots", &RunState::doubleJump, &RunState::cJ, &RunState::doubleJumpTime, 12, 25, -13},
        {"Star", &itemAbsorb::doubleCoin, &itemAbsorb::cointimer, &RunState::doubleCoinTime, 4, 10, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        *c.duration = c.durationValue;
        give(c.tag);
        EXPECT_TRUE(*c.flag);
        EXPECT_EQ(*c.elapsed, 0);
        *c.elapsed = c.elapsedBefore;
        give(c.tag);
        EXPECT_FLOAT_EQ(*c.elapsed, c.elapsedAfter);
        // A step of no length refreshes the HUD without moving the timer. Two pickups must still
        // share one entry.
        step(0);
        EXPECT_EQ(hudEntries(), 1u);
        *c.flag = false;
        // Clearing the flag is enough to remove the entry on the next step, so the following case
        // starts with an empty HUD.
        step(0);
        EXPECT_EQ(hudEntries(), 0u);
    }
    EXPECT_EQ(Stats::get("pickup.Magnet"), 2);
}

TEST_F(Pickups, PlaneOnlySetsItsFlagAndOpensNoEntry) {
    give("Plane");
    EXPECT_TRUE(RunState::iPlane);
    // An arbitrary marker: a second plane that restarted this value would overwrite the 7.
    RunState::pl = 7;
    give("Plane");
    step();
    EXPECT_TRUE(RunState::iPlane);
    EXPECT_EQ(RunState::pl, 7);
    EXPECT_EQ(hudEntries(), 0u);
    EXPECT_EQ(Stats::get("pickup.Plane"), 2);
}

TEST_F(Pickups, EffectsAppearAtTheirOffsetsFromThePlayer) {
    struct Case {
        const char* tag;
        const char* effect;  // nullptr: none
        Vector3 offset;
    };
    const Case cases[] = {
        {"Coin", "CoinDie", {1.2f, 4, 7}},
        {"Magnet", "MagnetDie", {0, 3, 2}},
        {"Bots", "TapDie", {0, 3, 2}},
        {"Star", "DoubleDie", {0, 3, 2}},
        {"Fly", nullptr, {}},
        {"Plane", nullptr, {}},
        {"Pig", "ItemEffect", {0, 3, 2}},
        {"Potato", "ItemEffect", {0, 3, 2}},
        {"GoldPack", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        give(c.tag);
        step(0);
        if (!c.effect) {
            // Looks for every effect name used above, so a kind without an effect cannot pass by
            // showing another kind's.
            for (const char* name : {"CoinDie", "MagnetDie", "TapDie", "DoubleDie", "ItemEffect"})
                EXPECT_EQ(scene().findByName(name), nullptr) << name;
            continue;
        }
        GameObject* fx = scene().findByName(c.effect);
        ASSERT_NE(fx, nullptr);
        // Offsets are measured from the player's position, not from the pickup's.
        const Vector3 expected = player->position() + c.offset;
        EXPECT_NEAR(glm::length(fx->position() - expected), 0, 1e-4);
        // Item effects travel with the player.
        EXPECT_EQ(fx->parent(), std::string(c.effect) == "ItemEffect" ? &absorb->gameObject() : nullptr);
        // Removed before the next case, as Pig and Potato use the same effect name and the search
        // could otherwise find the old object.
        scene().destroy(fx);
        step(0);
    }
}

TEST_F(Pickups, ItemEffectShowsThePictureOfTheKindTaken) {
    give("Sword");
    EXPECT_EQ(absorb->itemEffectMaterial->mainTexture, absorb->pictureOf("Sword"));
    give("Potato");
    EXPECT_EQ(absorb->itemEffectMaterial->mainTexture, absorb->pictureOf("Potato"));
    give("Kirpa");
    EXPECT_EQ(absorb->itemEffectMaterial->mainTexture, absorb->pictureOf("Kirpa"));
    // Guards the checks above, which would also hold if every kind had the same picture.
    EXPECT_NE(absorb->pictureOf("Kirpa"), absorb->pictureOf("Sword"));
}

TEST_F(Pickups, ACountLandingExactlyOnItsUnpaidTargetStartsItsPopUp) {
    struct Case {
        // The target is 100 swords, and the flag is 1 once the reward is paid. Only 99 going to
        // 100 with flag 0 announces it; going from 100 to 101 does not, even though the reward is
        // still unpaid.
        int before, flag;
        bool popUp;
    };
    for (const Case& c :
         {Case{99, 0, true}, Case{100, 0, false}, Case{150, 0, false}, Case{99, 1, false}, Case{98, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.before) + " flag " + std::to_string(c.flag));
        ProtectedPrefs::SetInt("Swords", c.before);
        ProtectedPrefs::SetInt("sw", c.flag);
        // The text stays after a window closes, so without this a case with no pop-up would see
        // the one before.
        absorb->infoText->text.clear();
        give("Sword");
        EXPECT_EQ(ProtectedPrefs::GetInt("Swords"), c.before + 1);
        // The component's field keeps the count as it was before this pickup, one behind the saved
        // value.
        EXPECT_EQ(absorb->swordCount, c.before);
        EXPECT_EQ(absorb->infoWindow->activeSelf(), c.popUp);
        EXPECT_EQ(absorb->infoText->text, c.popUp ? "COMPLETED!\n YOUR BONUS: SWORD." : "");
        EXPECT_EQ(scene().routineCount(), c.popUp ? 1u : 0u);
        // Lets the pop-up's routine end, so the next case counts routines from zero.
        run(5);
        EXPECT_FALSE(absorb->infoWindow->activeSelf());
    }
    EXPECT_EQ(Stats::get("pickup.Sword"), 5);
}

TEST_F(Pickups, EachKindCountsUnderItsOwnKeyAndAnnouncesItsOwnPopUp) {
    struct Case {
        const char* tag;
        const char* key;
        const char* flag;
        int target;
        const char* text;
    };
    const Case cases[] = {
        {"Pig", "Pigs", "pg", 35, "COMPLETED!\n YOUR BONUS: 20K GOLD."},
        {"Firewood", "Firewoods", "wd", 90, "COMPLETED!\n YOUR BONUS: 110K GOLD."},
        {"Meat", "Meats", "mat", 20, "COMPLETED!\n YOUR BONUS: 30K GOLD."},
        {"Egg", "Eggs", "eg", 40, "COMPLETED!\n YOUR BONUS: 10K GOLD."},
        {"Emerald", "Emeralds", "em", 30, "COMPLETED!\n YOUR BONUS: 18K GOLD."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // One short of the target, so a single pickup lands exactly on it and starts the pop-up.
        ProtectedPrefs::SetInt(c.key, c.target - 1);
        give(c.tag);
        EXPECT_EQ(ProtectedPrefs::GetInt(c.key), c.target);
        EXPECT_EQ(absorb->infoText->text, c.text);
        // Ends the test when there is no sprite, because the next line reads through it.
        ASSERT_TRUE(absorb->infoImage->sprite);
        EXPECT_EQ(absorb->infoImage->sprite->texture, absorb->pictureOf(c.tag));
        EXPECT_FALSE(ProtectedPrefs::HasKey(c.flag));  // only read here
        run(5);
    }
}

TEST_F(Pickups, LookAheadSpinsCoinsAndHidesPaidKinds) {
    GameObject& coin = makePickup("Coin");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Spin";
    Animation& spin = coin.add<Animation>(std::vector<std::shared_ptr<const AnimationClip>>{clip});
    // Only the look-ahead volume is told of the coin, so the coin spins but is not taken.
    ComponentAccess::triggerEnter(*volumes.lookAhead, colliderOf(coin));
    EXPECT_TRUE(spin.IsPlaying("Spin"));
    EXPECT_TRUE(coin.activeSelf());

    // Only a flag of exactly 1 hides the kind; 2 leaves it visible, as 0 does. Hiding deactivates
    // the object without marking it for destruction.
    for (int flag : {0, 1, 2}) {
        ProtectedPrefs::SetInt("pg", flag);
        GameObject& pig = makePickup("Pig");
        ComponentAccess::triggerEnter(*volumes.lookAhead, colliderOf(pig));
        EXPECT_EQ(pig.activeSelf(), flag != 1) << "pg " << flag;
        EXPECT_FALSE(pig.destroyPending());
    }
}

TEST_F(Pickups, APotatoAddsALifeAndAsksTheHudToRefresh) {
    ProtectedPrefs::SetInt("Potatos", 2);
    give("Potato");
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), 3);
    // Holds the number before the pickup, while the store already has the new one.
    EXPECT_EQ(absorb->potatoCount, 2);
    EXPECT_TRUE(itemAbsorb::getPotato);
    EXPECT_EQ(Stats::get("pickup.Potato"), 1);
    // No pop-up for potatoes, whatever the count.
    EXPECT_FALSE(absorb->infoWindow->activeSelf());
}

TEST_F(Pickups, OverlappingPopUpsShareTheWindowWhichClosesWithTheFirst) {
    // Long enough for double coins to last through the 7 seconds this test plays.
    RunState::doubleCoinTime = 100;
    itemAbsorb::doubleCoin = true;  // a bag under double coins still announces 150
    give("GoldPack");
    EXPECT_TRUE(absorb->infoWindow->activeSelf());
    // The first bag is at 0 s, the duck and the second bag at 2 s. The window is open at 4.75 s
    // and closes at 5 s with the first bag's routine, although the later two run until 7 s.
    run(2);
    ProtectedPrefs::SetInt("Ducks", 14);
    give("Duck");
    EXPECT_EQ(absorb->infoText->text, "COMPLETED!\n YOUR BONUS: 10K GOLD.");
    EXPECT_EQ(absorb->infoImage->sprite->texture, absorb->pictureOf("Duck"));
    give("GoldPack");  // the last one started shows
    EXPECT_EQ(absorb->infoText->text, "YAHOO-H!\n BAG +150 GOLD.");
    EXPECT_EQ(absorb->infoImage->sprite->texture, absorb->pictureOf("GoldPack"));
    EXPECT_EQ(absorb->infoImage->sprite->pivot, Vector2(0.5f, 0.5f));
    EXPECT_EQ(absorb->infoImage->sprite->pixelsPerUnit, 100);
    EXPECT_EQ(GameFlags::coin, 2 * 2 * pickupType("GoldPack").reward.coins);  // two bags under double coins
    run(2.75f);
    EXPECT_TRUE(absorb->infoWindow->activeSelf());
    run(0.25f);  // 5 s after the first bag
    EXPECT_FALSE(absorb->infoWindow->activeSelf());
    run(2);
    EXPECT_EQ(scene().routineCount(), 0u);
}

TEST_F(Pickups, AnUnknownPopUpShowsAnEmptyWindow) {
    // Searches upwards for the first id without a row, so the test still uses an unknown one after
    // new kinds are added.
    std::int32_t unknown = 1;
    while (findPopup(unknown)) ++unknown;
    // A known pop-up goes first, so there is a text and a picture that the unknown one has to
    // clear.
    absorb->startRoutine(absorb->GetAchievement(20));
    absorb->startRoutine(absorb->GetAchievement(unknown));
    EXPECT_TRUE(absorb->infoWindow->activeSelf());
    EXPECT_EQ(absorb->infoText->text, "");
    EXPECT_EQ(absorb->infoImage->sprite, nullptr);
}

TEST_F(Pickups, CountsAndBalancesStopAtTheLargestValueInsteadOfWrapping) {
    // Leaves room for 100 coins, so a bag of 150 would wrap to a negative number without the
    // limit. The coin after it finds the balance already full.
    GameFlags::coin = INT_MAX - 100;
    give("GoldPack");
    EXPECT_EQ(GameFlags::coin, INT_MAX);
    give("Coin");
    EXPECT_EQ(GameFlags::coin, INT_MAX);
    ProtectedPrefs::SetInt("Potatos", INT_MAX);
    give("Potato");
    EXPECT_EQ(ProtectedPrefs::GetInt("Potatos"), INT_MAX);
    ProtectedPrefs::SetInt("Bombs", INT_MAX);
    give("Bomb");
    EXPECT_EQ(ProtectedPrefs::GetInt("Bombs"), INT_MAX);
}
