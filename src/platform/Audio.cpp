/*
 * Keeps the playing and mute state of sound sources and reports changes to the current engine's
 * output. Without an engine the state still changes and the report is dropped. The base output
 * only appends one-shots to a list.
 */
#include "platform/Audio.h"

#include "platform/Engine.h"

void AudioOut::playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                           const Vector3& position) {
    played.push_back({clip ? clip->name : std::string(), volume, atPoint, source, position});
}

static AudioOut* out() { return Engine::current ? &Engine::current->audio() : nullptr; }

void AudioSource::Play() {
    if (!isLive()) return;
    playing_ = true;
    if (auto* o = out()) o->sourceChanged(*this);
}

void AudioSource::Stop() {
    playing_ = false;
    if (auto* o = out()) o->sourceChanged(*this);
}

void AudioSource::setMute(bool on) {
    if (mute == on) return;
    mute = on;
    if (auto* o = out()) o->sourceChanged(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (mute || !c || !isLive()) return;
    // The two volumes multiply: a source at 0.5 with a scale of 0.5 plays at 0.25.
    if (auto* o = out()) o->playOneShot(this, c, volume * volumeScale, false, gameObject().position());
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& position, float vol) {
    if (!c) return;
    if (auto* o = out()) o->playOneShot(nullptr, c, vol, true, position);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    // The playing state is not remembered, so enabling the source again starts it only through
    // playOnAwake.
    playing_ = false;
    if (auto* o = out()) o->sourceGone(*this);
}

void AudioSource::OnDestroy() {
    if (auto* o = out()) o->sourceGone(*this);
}
