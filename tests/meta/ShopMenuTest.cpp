// The character shop: first start, browsing, buying, selecting, dressing, and the drag to turn.
#include "content/Characters.h"
#include "meta/CharRotate.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ShopMenu.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"

#include <gtest/gtest.h>

namespace {

// Every step advances the engine by this fixed time, so step counts read as seconds: 60 * 2 steps
// are two seconds.
constexpr float kFrame = 1.0f / 60;
// The characters of the game's table.
const int kCount = int(characters::characterTable().size());

// The engine's scene holds the objects, while shop and previewBody only point into it and dangle
// once their object is destroyed. The fixture keeps its own list of skins so that tests can
// compare a material's texture with the very object handed to the shop.
struct ShopFixture : ::testing::Test {
    Engine engine;
    ShopMenu* shop = nullptr;
    std::vector<std::shared_ptr<Texture>> skins;
    MeshRenderer* previewBody = nullptr;

    // The saved values are reached through static calls and would carry over from test to test.
    // The shop is not built here, so a test can still save keys that the shop must find at its
    // first start.
    void SetUp() override { ProtectedPrefs::DeleteAll(); }

    // Each part gets a material of its own, so a texture put on one part does not show on another.
    GameObject& part(const char* name) {
        auto& o = engine.scene().create(name);
        o.add<MeshRenderer>(Mesh::box(), std::make_shared<Material>());
        return o;
    }

    // Fills in the shop's fields before the first step, then runs one frame, after which the tests
    // can already read the results of the shop's start. Keys that should affect that start must be
    // saved before this call.
    void build(bool noMenu = false) {
        auto& obj = engine.scene().create("Shop");
        shop = &obj.add<ShopMenu>();
        // Names count from 1 and indices from 0: character 8 wears skins[7], named "skin8".
        for (int i = 0; i < kCount; ++i) skins.push_back(Texture::make("skin" + std::to_string(i + 1), 2, 2));
        shop->skins = skins;
        shop->characters = characters::characterOffers();
        shop->noMenu = noMenu;
        auto& mesh = part("PlayerMesh");
        previewBody = mesh.get<MeshRenderer>();
        shop->PlayerMesh = mesh;
        shop->PlayerMeshMenu = part("PlayerMeshMenu");
        shop->kruk = part("kruk");
        shop->cap = part("cap");
        shop->spectate = part("spectate");
        shop->krukMenu = part("krukMenu");
        shop->capMenu = part("capMenu");
        shop->spectMenu = part("spectMenu");
        shop->hair = part("hair");
        shop->sword = part("sword");
        shop->rewardWindow = engine.scene().create("RewardWindow");
        shop->rewardButton = engine.scene().create("RewardButton");
        shop->buyBtn = engine.scene().create("Buy");
        shop->selectBtn = engine.scene().create("Select");
        shop->price = engine.scene().create("Price").add<Text>();
        shop->selectButtonText = engine.scene().create("SelectText").add<Text>();
        shop->SkinName = engine.scene().create("SkinName").add<Text>();
        engine.step(kFrame);
    }

    // Takes a zero-based index, so character 4 is browseTo(3). The step lets the labels and
    // buttons follow the new index before a test reads them.
    void browseTo(int numb) {
        shop->isMenuOn();
        shop->numb = numb;
        engine.step(kFrame);
    }
};

}  // namespace

TEST_F(ShopFixture, FirstStartOwnsAndSelectsCharacterOne) {
    build();
    EXPECT_EQ(ProtectedPrefs::GetInt("Player"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Character1"), 1);
    // The default of -1 tells a stored 0 from a key that was never written.
    for (int k = 2; k <= kCount; ++k) EXPECT_EQ(ProtectedPrefs::GetInt("Character" + std::to_string(k), -1), 0);
    browseTo(0);
    EXPECT_EQ(shop->selectButtonText->text, "Selected");
    EXPECT_TRUE(shop->selectBtn->activeSelf());
    EXPECT_FALSE(shop->buyBtn->activeSelf());
}

TEST_F(ShopFixture, AStoreWithPlayerButNoOwnershipKeysOwnsNothing) {
    // Saving this one key before build() is enough to keep the first start from handing out
    // character 1, which shows that the setup depends on "Player" and not on the ownership keys.
    ProtectedPrefs::SetInt("Player", 1);
    build();
    EXPECT_FALSE(ProtectedPrefs::HasKey("Character1"));
}

TEST_F(ShopFixture, BuyingNeedsTheFullPriceAndShowsTheSelectButtonAfter) {
    build();
    // One coin short of the 10 000 asked for character 2, so the first press must change nothing.
    ProtectedPrefs::SetInt("Coins", 9999);
    browseTo(1);
    EXPECT_EQ(shop->price->text, "10 000");
    shop->BuyButton();
    EXPECT_EQ(ProtectedPrefs::GetInt("Character2"), 0);
    ProtectedPrefs::SetInt("Coins", 10000);
    // No step lies between the two presses, so the purchase has to read the balance at the moment
    // of the press.
    shop->BuyButton();
    EXPECT_EQ(ProtectedPrefs::GetInt("Character2"), 1);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 0);
    // The purchase is saved at once, but the swap from buy to select button is only looked for
    // after a frame.
    engine.step(kFrame);
    EXPECT_TRUE(shop->selectBtn->activeSelf());
    EXPECT_EQ(shop->selectButtonText->text, "Select");
}

TEST_F(ShopFixture, OwnedCharactersCostNothingMoreAndOnlyOwnedOnesCanBeSelected) {
    build();
    ProtectedPrefs::SetInt("Coins", 50000);
    // Ownership is written straight into the store after the shop has started, so the presses
    // below must go by the saved key.
    ProtectedPrefs::SetInt("Character3", 1);
    browseTo(2);
    shop->BuyButton();
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 50000);
    browseTo(3);  // character 4, not owned
    shop->SelectButton();
    // Still the character chosen at first start, since the refused press must leave the selection
    // alone.
    EXPECT_EQ(ProtectedPrefs::GetInt("Player"), 1);
    browseTo(2);
    shop->SelectButton();
    EXPECT_EQ(ProtectedPrefs::GetInt("Player"), 3);
}

// The prices and their labels are the game's own.
TEST_F(ShopFixture, EachRunnerShowsItsPriceLabelAndCostsItsPrice) {
    // Starts at character 2, because character 1 is owned from the start. Character k is therefore
    // at k - 2: character 2 reads entry 0 and character 15 reads entry 13, the last one.
    const std::pair<int, const char*> prices[] = {{10000, "10 000"},   {25000, "25 000"},   {35000, "35 000"},
                                                  {50000, "50 000"},   {70000, "70 000"},   {90000, "90 000"},
                                                  {100000, "100 000"}, {115000, "115 000"}, {125000, "125 000"},
                                                  {135000, "135 000"}, {150000, "150 000"}, {199000, "199 000"},
                                                  {199000, "199 000"}, {199000, "199 000"}};
    build();
    // The loop browses up to index 14, which needs at least 15 characters, so a shorter table ends
    // the test here.
    ASSERT_GE(kCount, 15);
    for (int k = 2; k <= 15; ++k) {
        SCOPED_TRACE(k);
        const auto& [cost, label] = prices[k - 2];
        // Refilled on each pass so that every purchase is measured alone; 500000 covers even the
        // dearest price, 199000.
        ProtectedPrefs::SetInt("Coins", 500000);
        browseTo(k - 1);
        EXPECT_EQ(shop->price->text, label);
        shop->BuyButton();
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 500000 - cost);
    }
    // A price of zero has no label at all. Other digits are grouped in threes from the right, so
    // the first group may be shorter, as in "1 234 567".
    EXPECT_EQ(ShopMenu::priceLabel(0), "");
    EXPECT_EQ(ShopMenu::priceLabel(999), "999");
    EXPECT_EQ(ShopMenu::priceLabel(1234567), "1 234 567");
}

TEST_F(ShopFixture, BrowsingStopsAtBothEnds) {
    build();
    browseTo(0);
    shop->lRow();
    engine.step(kFrame);
    EXPECT_EQ(shop->numb, 0);
    browseTo(kCount - 1);
    shop->rRow();
    engine.step(kFrame);
    EXPECT_EQ(shop->numb, kCount - 1);
    // The preview must still wear the last skin, so the refused move has neither wrapped round to
    // the first character nor run past the list.
    EXPECT_EQ(previewBody->material->mainTexture, skins.back());
}

TEST_F(ShopFixture, SelectedLookDressesPartsAndTheSword) {
    struct Case {
        // The saved character number counts from 1, while skin below is an index, normally one
        // less. Number 99 has no character and falls back to skin 0 with no extra parts.
        int player;
        bool kruk, spectate, hair;
        int skin;
    };
    const Case cases[] = {{8, true, false, false, 7},
                          {9, false, true, false, 8},
                          {13, false, true, true, 12},
                          {14, false, true, false, 13},
                          {99, false, false, false, 0}};
    build();
    // The same shop goes through all the cases, so Check must also take off what the case before
    // put on: character 8 shows kruk and cap, and character 9 has to hide them again.
    for (const auto& c : cases) {
        ProtectedPrefs::SetInt("Player", c.player);
        shop->Check();
        EXPECT_EQ(shop->kruk->activeSelf(), c.kruk) << c.player;
        EXPECT_EQ(shop->cap->activeSelf(), c.kruk) << c.player;
        EXPECT_EQ(shop->krukMenu->activeSelf(), c.kruk) << c.player;
        EXPECT_EQ(shop->spectate->activeSelf(), c.spectate) << c.player;
        EXPECT_EQ(shop->hair->activeSelf(), c.hair) << c.player;
        EXPECT_EQ(shop->PlayerMeshMenu->get<MeshRenderer>()->material->mainTexture, skins[size_t(c.skin)]) << c.player;
    }
    // The player is still 99 from the last case, so the sword depends on the saved count alone,
    // and appears at exactly 100.
    ProtectedPrefs::SetInt("Swords", 99);
    shop->Check();
    EXPECT_FALSE(shop->sword->activeSelf());
    ProtectedPrefs::SetInt("Swords", 100);
    shop->Check();
    EXPECT_TRUE(shop->sword->activeSelf());
}

TEST_F(ShopFixture, RunSceneCopyOnlyDressesThePlayer) {
    // Saved before the shop exists, so the start must dress the player as character 15 without any
    // call to Check from the test.
    ProtectedPrefs::SetInt("Player", 15);
    build(true);
    EXPECT_EQ(previewBody->material->mainTexture, skins[14]);
    EXPECT_TRUE(shop->hair->activeSelf());
    EXPECT_FALSE(shop->spectate->activeSelf());
    EXPECT_TRUE(shop->rewardButton->activeSelf());  // left as the scene has it
}

TEST_F(ShopFixture, CoinBonusIsPaidWhenTheVideoCompletesAndSaturates) {
    build();
    // Only 47 below the largest 32-bit value, so even a bonus of 100 would overflow if it were
    // simply added.
    ProtectedPrefs::SetInt("Coins", 2147483600);
    shop->startRoutine(shop->ADFinish());
    // Checked before any step: the coins are paid in the part of the routine that runs as soon as
    // it is started.
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 2147483647);
    // The window is still open after 2 seconds and closed after 5 in all, and its closing must not
    // pay again.
    for (int i = 0; i < 60 * 2; ++i) engine.step(kFrame);
    EXPECT_TRUE(shop->rewardWindow->activeSelf());
    for (int i = 0; i < 60 * 3; ++i) engine.step(kFrame);
    EXPECT_FALSE(shop->rewardWindow->activeSelf());
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 2147483647);
}

TEST_F(ShopFixture, CoinBonusIsKeptWhenTheShopGoesBeforeItsMessageCloses) {
    build();
    ProtectedPrefs::SetInt("Coins", 1000);
    shop->startRoutine(shop->ADFinish());
    engine.step(kFrame);
    // The bonus can be one of several amounts, so the test works it out from the balance and
    // compares against that later.
    const std::int32_t paid = ProtectedPrefs::GetInt("Coins") - 1000;
    EXPECT_TRUE(paid == 100 || paid == 150 || paid == 250 || paid == 300 || paid == 500 || paid == 1500) << paid;
    // From here on shop points to a destroyed object, so only the engine and the store may be
    // used.
    engine.scene().destroy(&shop->gameObject());  // the menu left for a run
    for (int i = 0; i < 60 * 5; ++i) engine.step(kFrame);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 1000 + paid);
}

TEST(CharRotate, TurnsThreeDegreesPerFrameInTheFirstDragDirection) {
    Engine e;
    auto& model = e.scene().create("Preview");
    auto& rot = e.scene().create("Rotate").add<CharRotate>();
    rot.Player = model;
    e.step(kFrame);
    Input::pointerDown(500, 500);
    e.step(kFrame);
    Input::pointerMove(450, 500);  // finger moves left
    // This frame only records the direction. The two after it turn the model 3 degrees each, which
    // gives the 6 expected below.
    e.step(kFrame);
    e.step(kFrame);
    e.step(kFrame);
    EXPECT_NEAR(model.eulerAngles().y, 6, 1e-3);  // the turn starts the frame after the first movement
    Input::pointerMove(600, 500);                 // direction stays that of the first movement
    e.step(kFrame);
    EXPECT_NEAR(model.eulerAngles().y, 9, 1e-3);
    Input::pointerUp(600, 500);
    e.step(kFrame);
    e.step(kFrame);
    EXPECT_NEAR(model.eulerAngles().y, 12, 1e-3);  // the frame of the release still turns
    EXPECT_FALSE(rot.hasSwiped);
}
