// Filled in with the run core.
#include "flow/AudiosManager.h"

void AudiosManager::PlayingSound(const std::string&) {}
int AudiosManager::FindSound(const std::string& name) const {
    for (size_t i = 0; i < musicClips.size(); ++i)
        if (musicClips[i].soundName == name) return static_cast<int>(i);
    return static_cast<int>(musicClips.size());
}
void AudiosManager::Start() { instance = this; }
void AudiosManager::Update() {}
void AudiosManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}
