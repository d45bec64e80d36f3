#include "platform/Audio.h"

#include "platform/Engine.h"

void AudioOut::playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint) {
    played.push_back({clip ? clip->name : std::string(), volume, atPoint, source});
}

static AudioOut* out() { return Engine::current ? &Engine::current->audio() : nullptr; }

void AudioSource::Play() {
    playing_ = true;
    if (auto* o = out()) o->sourceChanged(*this);
}

void AudioSource::Stop() {
    playing_ = false;
    if (auto* o = out()) o->sourceChanged(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (mute || !c) return;
    if (auto* o = out()) o->playOneShot(this, c, volume * volumeScale, false);
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& /*position*/, float vol) {
    if (!c) return;
    if (auto* o = out()) o->playOneShot(nullptr, c, vol, true);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    playing_ = false;
    if (auto* o = out()) o->sourceGone(*this);
}
