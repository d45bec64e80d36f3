// src/content/RunSounds.h: what the run's sounds are made of beyond the names the game plays.
//
// Beside the sound manager of the run it voices the names played (the coin's pitch stepping up
// through a streak, in the colour of double coins or the magnet; the roll's whoosh beside the lane
// change's; the sting of the power-up just taken; effects panned a little by the runner's lane) and
// plays what the game has no name for: a quiet layer while each power-up lasts and a warning in its
// last two seconds, a sting at the death, and at game over a jingle and a quiet loop. The music
// builds its layers as the run's speed steps up. All of it keeps to the sound setting.
#pragma once

#include "content/Sounds.h"
#include "flow/AudiosManager.h"
#include "platform/runtime/GameObject.h"

#include <array>

class Controller;
class GameControll;

namespace sounds {

// Buttons click (a disabled one with a duller knock) through the manager that started last,
// whenever its sound is on. Once is enough; a second call changes nothing.
void installButtonClicks();

class RunSounds : public Behaviour {
public:
    Ref<AudiosManager> manager;
    // Seconds without a coin that end a streak.
    static constexpr float kStreakGap = 0.6f;
    // Seconds apart that coins taken on one frame start.
    static constexpr float kSameFrameSpacing = 0.028f;
    static constexpr float kWarning = 2;             // seconds before a power-up ends
    static constexpr float kLoopAfterJingle = 1.8f;  // seconds from game over to its loop

    // The streak's step the next coin plays (for tests).
    int coinStep() const { return step_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Power {
        bool on = false;
        float left = 0;  // seconds
        bool warned = false;
        Ref<AudioSource> layer;
    };
    void voice(const std::string& name, AudiosManager::Voicing& v);
    void look();
    float lanePan() const;
    bool heard() const;

    Controller* runner_ = nullptr;
    GameControll* flow_ = nullptr;
    std::array<Power, kPowerUps> powers_{};
    Ref<AudioSource> overLoop_;
    bool dead_ = false, over_ = false;
    float overIn_ = 0;
    float musicVolume_ = -1;  // the music's own, with two layers  // seconds until the game-over loop comes in
    float clock_ = 0, lastCoin_ = -100;
    int step_ = 0, copy_ = 0, coinsThisFrame_ = 0;
    long long frame_ = 0, coinFrame_ = -1;
    float lane_ = 0;
};

}  // namespace sounds
