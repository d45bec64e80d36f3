/*
 * Builds the pickup content (effects, power-up entries, pictures and trigger volumes) and checks
 * what the run relies on. Each test makes its own Engine, puts the content into its scene and
 * steps time by hand where behaviour depends on it. The last test also switches on static RunState
 * flags, which outlive its Engine, so it clears them before and after use.
 */
#include "content/PickupContent.h"
#include "content/PickupPictures.h"
#include "pickups/Catalogue.h"
#include "pickups/CoinRotation.h"
#include "pickups/Magnet.h"
#include "pickups/itemAbsorb.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/UI.h"
#include "run/RunState.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(PickupContent, EffectsRemoveThemselves) {
    Engine e;
    auto material = std::make_shared<Material>("transparent");
    struct Case {
        const char* name;
        Template effect;
        float life;
    };
    const Case cases[] = {{"coin", coinEffect(), kBurstLife},
                          {"boots", bootsEffect(), kBurstLife},
                          {"double coins", doubleCoinsEffect(), kBurstLife},
                          {"magnet", magnetEffect(), kBurstLife},
                          {"item", itemEffect(material), kItemEffectLife}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A Ref, because the object is destroyed during the test and the handle must then read as
        // false.
        Ref<GameObject> fx = e.scene().spawn(c.effect, {0, 0, 10});
        // Stops short of the end of life, and the four steps below go past it. For a life of 1 s
        // the effect must be there at about 0.9 s and gone at about 1.1 s.
        for (float t = 0; t < c.life - 0.1f; t += 0.05f) e.step(0.05f);
        EXPECT_TRUE(fx);
        for (int i = 0; i < 4; ++i) e.step(0.05f);
        EXPECT_FALSE(fx);
    }
}

TEST(PickupContent, ItemEffectShowsTheSharedMaterial) {
    Engine e;
    auto material = std::make_shared<Material>("transparent");
    GameObject& fx = e.scene().spawn(itemEffect(material));
    auto* renderer = fx.getInChildren<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Compares pointers, so an equal copy of the material would fail.
    EXPECT_EQ(renderer->material, material);  // a texture set on it shows on every live effect
}

TEST(PickupContent, PowerUpEntryHasADrainingRingAndAPicture) {
    Engine e;
    GameObject& entry = e.scene().spawn(powerUpEntry());
    ASSERT_NE(entry.child("Icon"), nullptr);
    ASSERT_NE(entry.child("Icon2"), nullptr);
    ASSERT_NE(entry.child("Icon")->get<Image>(), nullptr);
    EXPECT_NE(entry.child("Icon")->get<Image>()->fillMethod, FillMethod::Simple);
    EXPECT_NE(entry.child("Icon2")->get<Image>(), nullptr);
}

TEST(PickupContent, EveryPictureIsPresentAndDistinct) {
    Engine e;
    GameObject& o = e.scene().create("Absorb");
    itemAbsorb& a = o.add<itemAbsorb>();
    assignPickupPictures(a);
    std::vector<std::shared_ptr<Texture>> all{a.magnetIco, a.koverIco, a.botIco, a.starIco,
                                              a.mLoad,     a.kvLoad,   a.bLoad,  a.sLoad};
    for (const PickupType& row : pickupTypes()) {
        if (row.kind == PickupClass::Coin || row.kind == PickupClass::PowerUp) continue;
        EXPECT_TRUE(a.pictureOf(row.tag)) << row.tag << " has no picture";
        all.push_back(a.pictureOf(row.tag));
    }
    // Keyed by the pixels themselves: two pictures that look the same collapse into one entry, and
    // the count below comes out short.
    std::set<std::vector<std::uint8_t>> looks;
    for (const auto& t : all) {
        ASSERT_TRUE(t);
        int opaque = 0;
        // The bytes are RGBA, so the alphas are at 3, 7, 11 and so on.
        for (size_t i = 3; i < t->pixels.size(); i += 4) opaque += t->pixels[i] > 128;
        EXPECT_GT(opaque, 100) << t->name;  // something to see
        looks.insert(t->pixels);
    }
    EXPECT_EQ(looks.size(), all.size());
    EXPECT_EQ(pickupPicture("Nothing"), nullptr);
}

TEST(PickupContent, LookAheadReachesFurtherThanThePickupAndMagnetVolumes) {
    Engine e;
    GameObject& player = e.scene().create("Player");
    PickupVolumes v = addPickupVolumes(e.scene(), player);
    auto box = [](Component* c) {
        auto* collider = c->gameObject().get<BoxCollider>();
        EXPECT_TRUE(collider->isTrigger);
        return collider->bounds();
    };
    const auto pickup = box(v.absorb), lookAhead = box(v.lookAhead), reach = box(v.magnet);
    // What comes from ahead enters the look-ahead first.
    EXPECT_GT(lookAhead.max.z, pickup.max.z);
    EXPECT_GT(lookAhead.max.z, reach.max.z);
    // All three lanes, whichever lane the runner is in; the pickup volume only its own.
    EXPECT_GE(lookAhead.max.x, 4);
    // Lanes are 2 apart, so from one outer lane the other is 4 to the side.
    EXPECT_GE(reach.max.x, 4);
    EXPECT_LT(pickup.max.x, 1);
    EXPECT_FALSE(v.absorb->infoWindow->activeSelf());
}

TEST(PickupContent, PowerUpEntriesStackDownTheListOnScreen) {
    Engine e;
    GameObject& player = e.scene().create("Player");
    itemAbsorb& absorb = *addPickupVolumes(e.scene(), player).absorb;
    e.step(1.0f / 60);
    RunState::resetClassState();
    RunState::iMagnet = RunState::doubleJump = true;
    absorb.mg();
    absorb.bt();
    e.step(1.0f / 60);
    // Cleared before the assertions, since a failed ASSERT leaves the test at once and would hand
    // the flags on to later tests.
    RunState::resetClassState();
    ASSERT_TRUE(absorb.mPanel && absorb.bPanel);
    const Rect a = absorb.mPanel->get<UIRect>()->screenRect();
    const Rect b = absorb.bPanel->get<UIRect>()->screenRect();
    EXPECT_GT(a.width, 0);
    EXPECT_EQ(a.width, b.width);
    // Screen y grows upwards: the first entry's lower edge must be at or above the second's upper
    // edge.
    EXPECT_GE(a.y, b.y + b.height);  // the later one below, not on top of it
    EXPECT_GE(b.y, 0);
    EXPECT_GE(a.x, 0);
}
