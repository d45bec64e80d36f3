/*
 * Drives the main menu, its upgrade store and the start of a run. An upgrade keeps its level under
 * its own key in ProtectedPrefs: a purchase writes the new level and balance there, then
 * PowerUpdate reads the levels back and redraws bars and labels, so the screen follows the saved
 * values. Start settles the first look, Update handles the back key and the balance text, and Play
 * hands over to the StartGo routine, which watches the scene load frame by frame.
 */
#include "meta/Menu.h"

#include "meta/AdsManager.h"
#include "meta/ProtectedPrefs.h"
#include "platform/core/Log.h"
#include "platform/runtime/Input.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

namespace {

struct LevelRow {
    float fill;
    const char* label;
    std::int32_t priceToNext;
};

// Level 0 to 5: bar fill, price label (the price of the next level), coins charged for the next level.
constexpr LevelRow kLevels[6] = {
    {0.0f, "1000", 1000}, {0.2f, "3000", 3000}, {0.4f, "5000", 5000},
    {0.6f, "7000", 7000}, {0.8f, "9000", 9000}, {1.0f, "Full!", 0},
};

// Passes over a reference that is not set, so callers can switch panels without testing each one.
void setActive(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

// A level outside 0 to 5 gives the same fill as level 0; the check keeps the index inside kLevels.
float Menu::levelFill(std::int32_t level) { return level >= 0 && level <= 5 ? kLevels[level].fill : 0; }
const char* Menu::levelPrice(std::int32_t level) { return level >= 0 && level <= 5 ? kLevels[level].label : "1000"; }

void Menu::Start() {
    if (auto* ads = AdsManager::Instance()) ads->ShowBanner();
    setActive(backgroundBar, false);
    setActive(playButton, true);
    if (ProtectedPrefs::HasKey("Mute")) {
        // The value reads the other way round from its key: 1 means sound on and 0 means muted, as
        // uMute and Mute write it.
        const bool soundOn = ProtectedPrefs::GetInt("Mute") != 0;
        setActive(uMuteBtn, soundOn);
        setActive(muteBtn, !soundOn);
    } else {
        // With nothing saved the sound starts on, and uMute stores that choice, so the next start
        // finds the key.
        uMute();
    }
    PowerUpdate();
}

void Menu::Update() {
    // The back key closes the open window back to the menu, as its back button does (the topmost
    // one shown: Button::clickBack); from the menu itself it opens the quit prompt. Once per press, so that a held key does
    // not reopen what it has just closed; not while the run is loading.
    const bool loading = backgroundBar && backgroundBar->activeSelf();
    // clickBack stands last because it acts as well as answers: it must not run without a press or
    // during loading, and the quit prompt opens when it returns false.
    if (Input::GetKeyDown(KeyCode::Escape) && !loading && !Button::clickBack(scene())) {
        setActive(mainPanel, false);
        setActive(quitPanel, true);
        setActive(storeWindow, false);
        setActive(characterStore, false);
        setActive(achivementPanel, false);
    }
    // Refreshed on each frame while the store is shown, so a purchase appears without buyLevel
    // touching this text.
    if (storeWindow && storeWindow->activeSelf() && ProtectedPrefs::HasKey("Coins") && coins)
        coins->text = std::to_string(ProtectedPrefs::GetInt("Coins"));
}

// A missing key resets level and widgets to level 0. A stored value outside 1 to 5 still goes into
// level but leaves the widgets as they are. A stored 3 gives a fill of 0.6 and "7000".
void Menu::showLevel(const char* key, std::int32_t& level, Image* bar, Text* label) {
    if (ProtectedPrefs::HasKey(key)) {
        level = ProtectedPrefs::GetInt(key);
    } else {
        level = 0;
        if (bar) bar->setFillAmount(0);
        if (label) label->text = "1000";
    }
    if (level >= 1 && level <= 5) {
        if (bar) bar->setFillAmount(kLevels[level].fill);
        if (label) label->text = kLevels[level].label;
    }
}

void Menu::PowerUpdate() {
    showLevel("m_LvL", magLevel, magnetP.get(), tMagnit.get());
    showLevel("b_LvL", botLevel, ShouseP.get(), tShouses.get());
    showLevel("k_LvL", koverLevel, KoverP.get(), tKover.get());
    showLevel("d_LvL", dcLevel, dcP.get(), tdoublecoin.get());
}

// Buys one step at most, at the price in the current level's row. With level 2 and 6000 coins, row
// 2 asks 5000: the key becomes 3, the balance 1000, and PowerUpdate then loads 3 into level. The
// loop ends at row 4, so a full upgrade is not charged.
void Menu::buyLevel(const char* key, std::int32_t& level) {
    // The balance is read afresh for each test, as each price is compared.
    for (std::int32_t from = 0; from <= 4; ++from) {
        const std::int32_t price = kLevels[from].priceToNext;
        if (ProtectedPrefs::GetInt("Coins") >= price && level == from) {
            ProtectedPrefs::SetInt(key, from + 1);
            ProtectedPrefs::SetInt("Coins", ProtectedPrefs::GetInt("Coins") - price);
            break;
        }
    }
    PowerUpdate();
}

void Menu::MagnetUp() { buyLevel("m_LvL", magLevel); }
void Menu::ShousUp() { buyLevel("b_LvL", botLevel); }
void Menu::KoverUp() { buyLevel("k_LvL", koverLevel); }
void Menu::DoubleUp() { buyLevel("d_LvL", dcLevel); }

void Menu::Play() {
    if (auto* ads = AdsManager::Instance()) ads->ShowVideoInterstitial();
    // Showing this bar also marks the loading state that Update tests, so it is switched on before
    // the routine starts.
    setActive(backgroundBar, true);
    startRoutine(StartGo());
}

Routine Menu::StartGo() {
    setActive(playButton, false);
    async = SceneManager::LoadSceneAsync("main");
    for (;;) {
        if (async->isDone) {
            Log::debug("Loading complete");
            co_await waitFor(async);
            co_return;
        }
        const float progress = async->progress;
        if (progressText) progressText->text = fmt::format("Loading {0}%", std::lround(progress * 100.0f));
        if (lineBar) lineBar->setFillAmount(progress);
        // Gives the frame back between looks at the operation; without it the loop would spin and
        // the bar could not redraw. A progress of 0.456 shows as "Loading 46%".
        co_await nextFrame();
    }
}

void Menu::Quit() {
    if (auto* ads = AdsManager::Instance()) ads->ShowVideoInterstitial();
    Application::Quit();
}

void Menu::Mute() {
    ProtectedPrefs::SetInt("Mute", 0);
    if (bAudio) bAudio->setMute(true);
}

void Menu::uMute() {
    ProtectedPrefs::SetInt("Mute", 1);
    if (bAudio) bAudio->setMute(false);
}

void Menu::GoToMenu() { SceneManager::LoadScene(2); }
void Menu::MoveScene(std::int32_t X) { SceneManager::LoadScene(X); }
void Menu::privacypolicy() {
    if (!privacyUrl.empty()) Application::OpenURL(privacyUrl);
}
void Menu::rate() {
    if (!storeUrl.empty()) Application::OpenURL(storeUrl);
}
void Menu::ShowINTERTITIALVIDEO() {
    if (auto* ads = AdsManager::Instance()) ads->ShowVideoInterstitial();
}
void Menu::ShowREWARDED() {
    if (auto* ads = AdsManager::Instance()) ads->ShowRewardedVideoInterstitial();
}
