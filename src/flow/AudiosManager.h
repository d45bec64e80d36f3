// src/flow/AudiosManager.h: plays the game's sound effects by name and keeps the music in step.
#pragma once

#include "platform/Audio.h"
#include "platform/GameObject.h"

#include <memory>
#include <string>
#include <vector>

class AudiosManager : public Behaviour {
public:
    struct SoundGroup {
        std::shared_ptr<AudioClip> audioClip;
        std::string soundName;
        float volume = 1;
    };

    std::vector<SoundGroup> musicClips;
    static inline AudiosManager* instance = nullptr;  // the manager that started last
    Ref<AudioSource> sourcebg;
    bool isMainMenu = false;
    Ref<AudioSource> rate1, rate2, rate3;

    void PlayingSound(const std::string& name);
    int FindSound(const std::string& name) const;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    int svalue = 0;
};
