#include "flow/AudiosManager.h"

#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "platform/runtime/Render.h"
#include "run/RunState.h"

namespace {

void switchOn(const Ref<AudioSource>& source, bool on) {
    if (source) source->setEnabled(on);
}

}  // namespace

AudiosManager::~AudiosManager() {
    // A scene torn down without callbacks must not leave callers a dangling manager.
    if (instance == this) instance = nullptr;
}

void AudiosManager::Start() {
    instance = this;
    // "Mute" holds the sound setting: non-zero means sound on.
    if (ProtectedPrefs::HasKey("Mute")) {
        const bool on = ProtectedPrefs::GetInt("Mute") != 0;
        if (sourcebg) sourcebg->setMute(!on);
        if (!isMainMenu) {
            switchOn(rate1, on);
            switchOn(rate2, on);
            switchOn(rate3, on);
        }
    } else {
        ProtectedPrefs::SetInt("Mute", 1);
        if (sourcebg) sourcebg->setMute(false);
    }
    svalue = ProtectedPrefs::GetInt("Mute");
}

void AudiosManager::Update() {
    if (isMainMenu || !sourcebg) return;
    if (svalue != 0) {
        if (RunState::iDie) sourcebg->setMute(true);
        else if (GameFlags::SaveMe) sourcebg->setMute(false);
    } else {
        sourcebg->setMute(true);
    }
}

void AudiosManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

int AudiosManager::FindSound(const std::string& name) const {
    for (size_t i = 0; i < musicClips.size(); ++i)
        if (musicClips[i].soundName == name) return static_cast<int>(i);
    return static_cast<int>(musicClips.size());
}

void AudiosManager::PlayingSound(const std::string& name) {
    if (!sourcebg || sourcebg->mute) return;
    const size_t found = static_cast<size_t>(FindSound(name));
    if (found >= musicClips.size()) return;  // not in the table: nothing to play

    if (name == "Cop") {
        // The clip of the fifth record, at the volume of the record named "Cop", over the music.
        if (musicClips.size() < 5) return;
        sourcebg->PlayOneShot(musicClips[4].audioClip, musicClips[found].volume);
        return;
    }
    const SoundGroup& sound = musicClips[found];
    const Camera* camera = Camera::main();
    const Vector3 at = camera ? camera->gameObject().position() : Vector3(0, 0, 0);
    Voicing v{sound.audioClip, sound.volume, {}};
    if (voicing) voicing(name, v);
    AudioSource::PlayClipAtPoint(v.clip, at, v.volume, v.placing);
}

bool AudiosManager::soundOn() const {
    if (isMainMenu) return sourcebg && !sourcebg->mute;
    return svalue != 0;
}
