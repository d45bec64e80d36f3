// src/flow/GameControll.h: the run's game flow, HUD and second chance, and the game-flow flags.
#pragma once

#include "flow/GameFlags.h"
#include "platform/runtime/GameObject.h"

#include <cstdint>
#include <string>
#include <vector>

class Image;
class Text;

// The run's game flow on the run scene's HUD. It owns the game-flow flags (GameFlags, its base:
// GameControll::coin, GameControll::pause, GameControll::resetFlags()).
class GameControll : public Behaviour, public GameFlags {
public:
    // Set by the scene.
    Ref<Text> coine;                // HUD coin counter
    Ref<Text> distance;             // HUD distance counter; flashes when the best score is beaten
    Ref<Text> goCoin;               // game-over panel: coins of this run
    Ref<Text> goScore;              // game-over panel: score of this run
    Ref<Text> goBScore;             // game-over panel: best score
    Ref<Text> potatoCount;          // HUD count of saved potatoes
    Ref<GameObject> MainMenuPanel;  // the in-run buttons; hidden while dead
    Ref<GameObject> GameOverPanel;
    Ref<GameObject> powerPanel;     // power-up timers; hidden at game over
    Ref<GameObject> SaveLifePanel;  // the second-chance offer
    Ref<GameObject> saveButton;     // the offer's button; its image is the countdown dial
    std::vector<Ref<GameObject>> starsRate = std::vector<Ref<GameObject>>(3);
    Ref<GameObject> PausePanel;  // the pause panel, with CONTINUE
    Ref<GameObject> countPanel;  // the count before a paused run goes on: 3, 2, 1 ...
    Ref<Text> countdown;         // ... its number
    Ref<GameObject> newBest;     // game-over panel: the "NEW BEST!" callout

    // Bound to the run scene's buttons.
    void SaveLife();
    void isPause();
    void isContinue();
    void isRestart();
    void isMainMenu();
    void ShowINTERTITIALVIDEO();
    void ShowREWARDED();

    void GetPotato();
    Routine GameOver();

    // Pausing as a player meets it. The pause button pauses (isPause) and opens the pause panel; a
    // pause the player did not ask for (the game went to the background, the screen turned) opens
    // it too, without an advert. CONTINUE closes the panel and counts 3, 2, 1 in real seconds
    // before the run goes on (isContinue), so that the finger is back on the screen first.
    void openPausePanel();
    void holdRun();
    void continueAfterCount();
    bool counting() const { return countLeft > 0; }
    static constexpr float kCountSeconds = 3;

    // The HUD's texts: the rounded distance with at least seven digits and a trailing "0", and the
    // rounded score with the same "0" (the shown score is ten times the distance).
    static std::string distanceText(float d);
    static std::string scoreText(float d);
    // Stars earned by a run distance: none up to 10, one up to 50, two up to 100, else three.
    static int starsFor(float d);

    // What the run's report to the game service reads: the second chances taken in this run (a
    // ride's shielded landing is none), and whether the run is over (its game over, or the player
    // leaving it by restart or main menu).
    int secondChances() const { return secondChancesTaken; }
    bool runEnded() const { return coinsSaved; }

protected:
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void secondChanceCountdown();
    void bestScoreFlash();
    void deathCheck();
    void showStars(float d);
    // Saves "Coins" as the total read at start plus this run's coins.
    void saveCoins();
    void leaveRun();
    // The count before the run goes on, in real seconds; the screen's shape, which a turn changes.
    void countStep();
    void watchScreenShape();
    // The run can be held: it is under way, or a second chance is on offer (not its game over).
    bool holdable() const;

    std::int32_t lcoin = 0;         // saved coin total read at start
    std::int32_t pCount = 0;        // saved potato count last read
    float timerl = 0;               // seconds the current offer has been shown
    bool lifesave = false;          // a death with potatoes in store has opened the offer
    Ref<Image> sl;                  // the dial on saveButton
    bool changeScorecolor = false;  // the best-score flash has finished
    float cc = 0;                   // seconds into the best-score flash
    float dist = 0;                 // run distance taken at game over
    int rand = 0;                   // advert draw of this run, in [0, 8)
    bool coinsSaved = false;        // this run's coins are in "Coins" (game over, or leaving the run)
    int savedCoin = 0;              // the run's coins as last saved
    float countLeft = 0;            // real seconds left of the count before the run goes on
    int shape = -1;                 // the screen's shape: 1 wider than tall, 0 not; -1 unseen
    int secondChancesTaken = 0;     // SaveLife calls in this run
};
