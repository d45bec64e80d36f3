// src/flow/AudiosManager.h: plays the game's sound effects by name and keeps the music in step.
//
// One manager lives in the menu scene and one in the run scene; the one that started last is
// `instance`, through which everything plays its sounds. The music source's mute state is the master
// switch: while it is muted no effect plays either. In the run the music stops when the player dies
// and comes back when a revival starts.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/sound/Audio.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AudiosManager : public Behaviour {
public:
    struct SoundGroup {
        std::shared_ptr<AudioClip> audioClip;
        std::string soundName;  // compared exactly
        float volume = 1;       // 0 to 1
    };

    ~AudiosManager() override;

    std::vector<SoundGroup> musicClips;
    static inline AudiosManager* instance = nullptr;  // the manager that started last
    Ref<AudioSource> sourcebg;                        // the music; its mute silences every effect
    bool isMainMenu = false;
    Ref<AudioSource> rate1, rate2, rate3;  // further sources of the run scene

    // Plays the sound registered under `name`; a name the table lacks plays nothing.
    void PlayingSound(const std::string& name);

    // How a name plays now: the scene's content may give it another clip of its own (the coin's step
    // in its streak, the roll's whoosh beside the lane change's, the sting of the power-up just
    // taken), another volume, a pan and a small delay. Not asked for "Cop".
    struct Voicing {
        std::shared_ptr<AudioClip> clip;
        float volume = 1;
        ShotPlacing placing{};
    };
    std::function<void(const std::string& name, Voicing& voicing)> voicing;
    // Whether the player has the sound on: in the run the setting read at start, in the menu the
    // music source's switch.
    bool soundOn() const;
    // Index of the first record named `name`, or the number of records when there is none.
    int FindSound(const std::string& name) const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    int svalue = 0;  // the sound setting read at start: non-zero is sound on
};
