// The main menu's upgrade store, sound switch, back key and loading screen.
#include "meta/Menu.h"
#include "meta/ProtectedPrefs.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 1.0f / 60;

// SetUp only empties the saved values. Each test calls build() itself, so it can first save the
// balance, level or sound setting that the menu picks up when it starts. The raw pointers lead
// into the engine's scene: they are stale once `owned` is reset, until build() fills them again.
struct MenuFixture : ::testing::Test {
    std::unique_ptr<Engine> owned = std::make_unique<Engine>();
    Menu* menu = nullptr;
    GameObject* storeWindow = nullptr;
    Image* magnetBar = nullptr;
    Text* magnetPrice = nullptr;
    Text* coins = nullptr;
    AudioSource* music = nullptr;

    void SetUp() override { ProtectedPrefs::DeleteAll(); }

    void build() {
        Scene& s = owned->scene();
        auto& root = s.create("Menu");
        menu = &root.add<Menu>();
        auto obj = [&](const char* name) -> GameObject& { return s.create(name, &root); };
        menu->mainPanel = obj("MainPanel");
        auto& quit = obj("QuitPanel");
        // Hidden from the beginning, so that the back key test can tell that the key opened it.
        quit.setActive(false);
        menu->quitPanel = quit;
        menu->achivementPanel = obj("Achievements");
        storeWindow = &obj("StoreWindow");
        menu->storeWindow = storeWindow;
        menu->characterStore = obj("CharacterStore");
        menu->uMuteBtn = obj("SoundOn");
        menu->muteBtn = obj("SoundOff");
        menu->backgroundBar = obj("Loading");
        menu->playButton = obj("Play");
        music = &obj("Music").add<AudioSource>();
        menu->bAudio = music;
        coins = &obj("Coins").add<Text>();
        menu->coins = coins;
        magnetBar = &obj("MagnetBar").add<Image>();
        magnetPrice = &obj("MagnetPrice").add<Text>();
        menu->magnetP = magnetBar;
        menu->tMagnit = magnetPrice;
        menu->lineBar = obj("Bar").add<Image>();
        menu->progressText = obj("Progress").add<Text>();
        // The first frame comes after all the references are set, because the menu fills in its
        // bar, price and buttons from the saved values here.
        owned->step(kFrame);
    }
};

}  // namespace

TEST_F(MenuFixture, EmptyStoreShowsLevelZeroAndBuysNothing) {
    build();
    EXPECT_EQ(magnetBar->fillAmount(), 0.0f);
    EXPECT_EQ(magnetPrice->text, "1000");
    menu->MagnetUp();
    EXPECT_FALSE(ProtectedPrefs::HasKey("m_LvL"));
    EXPECT_EQ(ProtectedPrefs::GetInt("Mute"), 1);  // missing at start: sound on
    EXPECT_FALSE(music->mute);
}

TEST_F(MenuFixture, PurchasesFollowTheLevelTable) {
    struct Case {
        int balance, level, newLevel, newBalance;
        float fill;
        const char* label;
    };
    // Leaving level n costs 1000 + 2000n, and the bar shows newLevel / 5. With 3500 coins at level
    // 1 the price is 3000: 500 are left, the bar stands at 2 / 5 = 0.4 and the label gives the
    // next price, 5000. Balances of 999 and 6999 are one coin short and stay as they are; at level
    // 5 nothing more is sold.
    const Case cases[] = {
        {999, 0, 0, 999, 0.0f, "1000"},   {1000, 0, 1, 0, 0.2f, "3000"},  {3500, 1, 2, 500, 0.4f, "5000"},
        {6999, 3, 3, 6999, 0.6f, "7000"}, {9000, 4, 5, 0, 1.0f, "Full!"}, {50000, 5, 5, 50000, 1.0f, "Full!"},
    };
    for (const auto& c : cases) {
        ProtectedPrefs::DeleteAll();
        ProtectedPrefs::SetInt("Coins", c.balance);
        if (c.level > 0) ProtectedPrefs::SetInt("m_LvL", c.level);
        // Destroys the old engine before the next is made; a plain assignment would build the
        // second while the first still lived.
        owned.reset();
        owned = std::make_unique<Engine>();
        build();
        menu->MagnetUp();
        EXPECT_EQ(ProtectedPrefs::GetInt("m_LvL"), c.newLevel) << c.balance << "@" << c.level;
        EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), c.newBalance) << c.balance << "@" << c.level;
        EXPECT_FLOAT_EQ(magnetBar->fillAmount(), c.fill);
        EXPECT_EQ(magnetPrice->text, c.label);
    }
}

TEST_F(MenuFixture, StoreWindowShowsTheBalanceAndBackKeyOpensTheQuitPrompt) {
    ProtectedPrefs::SetInt("Coins", 4321);
    build();
    owned->step(kFrame);
    EXPECT_EQ(coins->text, "4321");
    Input::keyDown(KeyCode::Escape);
    owned->step(kFrame);
    EXPECT_TRUE(menu->quitPanel->activeSelf());
    EXPECT_FALSE(menu->mainPanel->activeSelf());
    EXPECT_FALSE(storeWindow->activeSelf());
    // Input is reached through static calls, not through this engine, so the key is released
    // before the next test runs.
    Input::keyUp(KeyCode::Escape);
}

TEST_F(MenuFixture, SoundSwitchFollowsTheSavedSetting) {
    // 0 means muted and 1 means sound on, so this start shows muteBtn and hides uMuteBtn.
    ProtectedPrefs::SetInt("Mute", 0);
    build();
    EXPECT_FALSE(menu->uMuteBtn->activeSelf());
    EXPECT_TRUE(menu->muteBtn->activeSelf());
    menu->uMute();
    EXPECT_EQ(ProtectedPrefs::GetInt("Mute"), 1);
    menu->Mute();
    EXPECT_EQ(ProtectedPrefs::GetInt("Mute"), 0);
    EXPECT_TRUE(music->mute);
}

TEST_F(MenuFixture, PlayLoadsTheRunBehindTheProgressBar) {
    bool runBuilt = false;
    owned->setBuildList({{8, "main", [&](Scene&) { runBuilt = true; }}});
    build();
    menu->Play();
    EXPECT_TRUE(menu->backgroundBar->activeSelf());
    EXPECT_FALSE(menu->playButton->activeSelf());
    Text* progress = menu->progressText.get();
    EXPECT_EQ(progress->text, "Loading 0%");
    owned->step(kFrame);
    owned->step(kFrame);
    EXPECT_EQ(progress->text, "Loading 30%");
    // The limit of 10 frames turns a load that never ends into a failed check instead of a hang.
    for (int i = 0; i < 10 && !runBuilt; ++i) owned->step(kFrame);
    EXPECT_TRUE(runBuilt);
}
