#include "flow/GameControll.h"

#include "meta/AdsManager.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/PickupState.h"
#include "run/RunState.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SafeMath.h"
#include "platform/core/Stats.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void setText(const Ref<Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

void setDial(const Ref<Image>& dial, float fill) {
    if (dial) dial->setFillAmount(fill);
}

// Rounded half away from zero; adding 0.0 turns a negative zero into "0".
double whole(float d) { return std::round(double(d)) + 0.0; }

}  // namespace

std::string GameControll::distanceText(float d) { return fmt::format("{:07.0f}0", whole(d)); }

std::string GameControll::scoreText(float d) { return fmt::format("{:.0f}0", whole(d)); }

int GameControll::starsFor(float d) {
    if (d <= 10) return 0;
    if (d <= 50) return 1;
    if (d <= 100) return 2;
    return 3;
}

void GameControll::Start() {
    Time::timeScale = 1;
    stopAllRoutines();

    dist = 0;
    coin = 0;
    changeScorecolor = false;
    if (distance) distance->color = Color::white();

    pause = showAd = SaveMe = false;
    lifesave = false;
    coinsSaved = false;
    countLeft = 0;
    show(countPanel, false);
    show(newBest, false);

    lcoin = ProtectedPrefs::HasKey("Coins") ? ProtectedPrefs::GetInt("Coins") : 0;
    GetPotato();
    sl = saveButton ? saveButton->get<Image>() : nullptr;

    rand = Random::Range(0, 8);
    if (rand == 3) Log::debug("ADS");
}

void GameControll::GetPotato() {
    pCount = ProtectedPrefs::HasKey("Potatos") ? ProtectedPrefs::GetInt("Potatos") : 0;
    setText(potatoCount, fmt::format("{}", pCount));
    PickupState::getPotato = false;
}

void GameControll::Update() {
    watchScreenShape();
    countStep();
    secondChanceCountdown();
    if (PickupState::getPotato) GetPotato();
    setText(coine, fmt::format("{}", coin));
    // A coin that still comes in after the game over (a pull under way, a fall onto a coin) is
    // saved and shown on the panel too: what the HUD shows is what was saved.
    if (coinsSaved && coin != savedCoin) {
        saveCoins();
        setText(goCoin, fmt::format("{}", coin));
    }
    setText(distance, distanceText(RunState::Distance));
    bestScoreFlash();
    deathCheck();
}

// The offer's dial empties in 2 s; when it is empty the run is over.
void GameControll::secondChanceCountdown() {
    if (!lifesave || !RunState::iDie || loadS || SaveMe) return;
    show(SaveLifePanel, true);
    timerl += Time::deltaTime;
    if (sl) setDial(sl, sl->fillAmount() - 0.5f * Time::deltaTime);
    if (timerl >= 2) {
        timerl = 0;
        setDial(sl, 1);
        show(SaveLifePanel, false);
        startRoutine(GameOver());
        loadS = true;
    }
}

// Red and white for 2.5 s once the run passes the best score, then yellow for the rest of the run.
// A frame that lands exactly on a boundary keeps the colour it has.
void GameControll::bestScoreFlash() {
    const float d = RunState::Distance;
    if (!(d > 50 && d > ProtectedPrefs::GetFloat("HighScore")) || changeScorecolor) return;
    cc += Time::deltaTime;
    if (!distance) return;
    // NOLINTBEGIN(bugprone-branch-clone): the flash alternates red and white
    if (cc < 1) distance->color = Color::red();
    else if (cc > 1 && cc < 1.5f) distance->color = Color::white();
    else if (cc > 1.5f && cc < 2) distance->color = Color::red();
    else if (cc > 2 && cc < 2.5f) distance->color = Color::white();
    else if (cc > 2.5f) {
        distance->color = Color::yellow();
        changeScorecolor = true;
        cc = 0;
    }
    // NOLINTEND(bugprone-branch-clone)
}

void GameControll::deathCheck() {
    if (!RunState::iDie) return;
    const std::int32_t potatoes = ProtectedPrefs::GetInt("Potatos");
    if (potatoes <= 0 && !(GameOverPanel && GameOverPanel->activeSelf())) {
        show(MainMenuPanel, false);
        startRoutine(GameOver());
    } else if (potatoes >= 1 && !lifesave) {
        // The offer opens from the next frame on.
        show(MainMenuPanel, false);
        lifesave = true;
        loadS = false;
    }
}

void GameControll::SaveLife() {
    show(SaveLifePanel, false);
    const std::int32_t potatoes = ProtectedPrefs::GetInt("Potatos");
    ProtectedPrefs::SetInt("Potatos", satAdd(potatoes, -1));
    RunState::iDie = false;
    SaveMe = true;
    lifesave = false;
    GetPotato();
    show(MainMenuPanel, true);
    timerl = 0;
    setDial(sl, 1);
    Stats::count("revives");
    ++secondChancesTaken;
}

void GameControll::isPause() {
    if (auto* ads = AdsManager::Instance()) ads->ShowRewardedVideoInterstitial();
    pause = true;
    Time::timeScale = 0;
}

void GameControll::isContinue() {
    Time::timeScale = 1;
    pause = false;
}

void GameControll::openPausePanel() {
    countLeft = 0;
    show(countPanel, false);
    show(PausePanel, true);
}

// No advert here: the player did not ask for this pause, and one coming back to the game, or who
// has just turned the phone, is not met with a video.
void GameControll::holdRun() {
    if (!holdable()) return;
    pause = true;
    Time::timeScale = 0;
    openPausePanel();
}

void GameControll::continueAfterCount() {
    show(PausePanel, false);
    if (!pause) return;
    countLeft = kCountSeconds;
    show(countPanel, true);
    setText(countdown, "3");
}

bool GameControll::holdable() const { return !(GameOverPanel && GameOverPanel->activeSelf()); }

void GameControll::OnApplicationPause(bool paused) {
    if (paused) holdRun();
}

void GameControll::countStep() {
    // Paused, nothing moves, whatever else set the time scale meanwhile (an advert that closed).
    if (pause) Time::timeScale = 0;
    if (countLeft <= 0) return;
    countLeft -= Time::unscaledDeltaTime;
    if (countLeft > 0) {
        setText(countdown, fmt::format("{}", int(std::ceil(std::min(countLeft, kCountSeconds)))));
        return;
    }
    countLeft = 0;
    show(countPanel, false);
    isContinue();
}

// A turn of the screen relays the HUD for its new shape; the run waits for the player on the
// pause panel rather than going on with the street at another size.
void GameControll::watchScreenShape() {
    const int now = Screen::width > Screen::height ? 1 : 0;
    if (shape >= 0 && now != shape) holdRun();
    shape = now;
}

void GameControll::isRestart() {
    leaveRun();
    SceneManager::LoadScene(8);
}

void GameControll::isMainMenu() {
    leaveRun();
    SceneManager::LoadScene(7);
}

// Leaving before the game over keeps what the run earned, as the game over would have; the next
// scene runs unpaused.
void GameControll::leaveRun() {
    if (!coinsSaved) {
        saveCoins();
        if (RunState::Distance > ProtectedPrefs::GetFloat("HighScore"))
            ProtectedPrefs::SetFloat("HighScore", RunState::Distance);
    }
    Time::timeScale = 1;
    pause = false;
}

void GameControll::saveCoins() {
    ProtectedPrefs::SetInt("Coins", satAdd(lcoin, coin));
    savedCoin = coin;
    coinsSaved = true;
}

void GameControll::ShowINTERTITIALVIDEO() {
    if (auto* ads = AdsManager::Instance()) ads->ShowVideoInterstitial();
}

void GameControll::ShowREWARDED() {
    if (auto* ads = AdsManager::Instance()) ads->ShowRewardedVideoInterstitial();
}

void GameControll::showStars(float d) {
    const int n = starsFor(d);
    for (int i = 0; i < 3 && i < int(starsRate.size()); ++i) show(starsRate[size_t(i)], i < n);
}

Routine GameControll::GameOver() {
    Stats::count("game_over");
    dist = RunState::Distance;
    showStars(dist);
    show(GameOverPanel, true);
    show(powerPanel, false);
    saveCoins();
    setText(goCoin, fmt::format("{}", coin));
    setText(goScore, scoreText(dist));
    const bool best = dist > ProtectedPrefs::GetFloat("HighScore");
    show(newBest, best && dist > 0);
    if (best) ProtectedPrefs::SetFloat("HighScore", dist);
    setText(goBScore, scoreText(ProtectedPrefs::HasKey("HighScore") ? ProtectedPrefs::GetFloat("HighScore") : dist));
    if (!showAd && rand == 3) {
        Log::debug("GAME OVER");
        showAd = true;
    }
    if (auto* ads = AdsManager::Instance()) ads->ShowVideoInterstitial();
    co_await nextFrame();
}
