/*
 * Keeps each source's playing flag and hands its changes and one-shots to whichever output
 * AudioOut::running returns at that moment. With no output the flag still changes, but nothing is
 * heard. The base playOneShot only appends to `played`, under an empty name when there is no clip.
 */
#include "platform/sound/Audio.h"

float AudioClip::length() const {
    // A score's length wins over samples; 12000 samples at 24000 last 0.5 s.
    if (score) return float(score->length);
    return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0;
}

void AudioOut::playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                           const Vector3& position, ShotPlacing placing) {
    played.push_back({clip ? clip->name : std::string(), volume, atPoint, source, position, placing});
}

AudioOut* (*AudioOut::running)() = nullptr;

static AudioOut* out() { return AudioOut::running ? AudioOut::running() : nullptr; }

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
    if (auto* o = out()) o->sourceMuted(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    // Checked before the output is asked, so a one-shot refused here isn't even recorded in
    // `played`, and unmuting later doesn't bring it back.
    if (mute || !c || !isLive()) return;
    if (auto* o = out()) o->playOneShot(this, c, volume * volumeScale, false, gameObject().position());
}

void AudioSource::PlayClipAtPoint(const std::shared_ptr<AudioClip>& c, const Vector3& position, float vol,
                                  ShotPlacing placing) {
    if (!c) return;
    if (auto* o = out()) o->playOneShot(nullptr, c, vol, true, position, placing);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    playing_ = false;
    if (auto* o = out()) o->sourceGone(*this);
}

void AudioSource::OnDestroy() {
    if (auto* o = out()) o->sourceGone(*this);
}
