/*
 * Turns calls from sources into mixer voices and keeps, per source, the ids of its own voice and
 * its one-shots. Starting, stopping and forgetting happen as the calls come in; update then
 * carries later changes of volume, mute, pan and layers to the running voices. A source is known
 * by its address, so a life token is kept beside it to tell when that address may no longer be
 * read. Mixer calls are made between lock and unlock.
 */
#include "platform/sound/MixerOut.h"

#include <algorithm>
#include <cmath>

MixerOut::MixerOut(bool keepParts) : mixer_(keepParts), keepParts_(keepParts) {}

mixformat::Pcm MixerOut::pcmOf(const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!clip || !clip->playable()) return {};
    if (clip->samples.empty()) return {};  // a score: played from its notes
    if (clip->sampleRate == mixformat::kClipRate) return mixformat::playable(clip, loop);
    Converted& c = converted_[clip.get()];
    // A kept conversion is reused only while the clip's sample buffer, size, rate and looping all
    // match. Asking for the same clip with the other `loop` converts it again and replaces the
    // entry.
    const bool same = c.clip == clip && c.samples == clip->samples.data() && c.size == clip->samples.size() &&
                      c.rate == clip->sampleRate && c.loop == loop;
    if (!c.pcm || !same)
        c = {clip, clip->samples.data(), clip->samples.size(), clip->sampleRate, loop, mixformat::playable(clip, loop)};
    return c.pcm;
}

SoundMixer::Voice MixerOut::voiceOf(const AudioSource& s) const {
    SoundMixer::Voice v;
    v.gain = s.mute ? 0 : s.volume;
    v.pan = s.pan;
    v.fade = s.fade;
    v.ducked = s.ducked;
    v.layers = s.layers;
    v.parts = SoundMixer::kBed | (s.ducked ? SoundMixer::kMusic : 0u);
    return v;
}

void MixerOut::playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool atPoint,
                           const Vector3& position, ShotPlacing placing) {
    // Recorded before any early return, so `played` also lists one-shots that a disabled or
    // suspended output doesn't sound. The 257th entry drops the oldest 128.
    AudioOut::playOneShot(source, clip, volume, atPoint, position, placing);
    if (played.size() > 256) played.erase(played.begin(), played.begin() + 128);  // kept for tests, not forever
    if (!enabled_ || suspended || !clip || !clip->playable()) return;  // nor a sound of a moment the player was away for
    const mixformat::Pcm pcm = pcmOf(clip, false);
    if (!pcm && !clip->score) return;
    SoundMixer::Voice v;
    v.gain = volume;
    v.pan = placing.pan;
    float scale = 1;
    // The scale is the one-shot's volume without the source's, so follow can multiply it by the
    // current volume. At source volume 0.5, a one-shot arriving at 0.4 gets scale 0.8 and goes to
    // 0.8 if the source is raised to 1. A source volume of 0 divides by 1 instead.
    if (source) {
        // The source's volume is already in `volume`; its mute and later changes are followed in update.
        const float base = source->volume > 0 ? source->volume : 1;
        scale = volume / base;
        v = voiceOf(*source);
        v.gain = source->mute ? 0 : volume;
        // Undoes what voiceOf took from the source: a one-shot neither counts as bed or music nor
        // dips under stings, even on a ducked source.
        v.parts = 0;
        v.ducked = false;
        v.pan = source->pan + placing.pan;
    }
    lock();
    const SoundMixer::Id id = mixer_.play(clip, pcm, false, v, placing.delay);
    unlock();
    if (!id) return;
    if (source) {
        Tracked& t = sources_[source];
        t.life = source->lifeToken();
        t.shots.emplace_back(id, scale);
    }
    // The frame is counted at the output rate: a delay of 0.1 s lands 4800 frames after those
    // mixed so far.
    if (keepParts_)
        shots_.push_back({framesNow() + std::llround(double(std::max(0.0f, placing.delay)) * mixformat::kRate), clip->name,
                          clip, pcm, v.gain, v.pan});
}

bool MixerOut::hasVoice(const AudioSource& source) const {
    const auto it = sources_.find(&source);
    // The token is checked as well as the address, since a new source could be created where a
    // destroyed one lay.
    if (it == sources_.end() || !it->second.own || it->second.life.expired()) return false;
    lock();
    const bool on = mixer_.playing(it->second.own);
    unlock();
    return on;
}

float MixerOut::heardGain(const AudioSource& source) const {
    const auto it = sources_.find(&source);
    if (it == sources_.end() || !it->second.own) return -1;
    lock();
    const float g = mixer_.heardGain(it->second.own);
    unlock();
    return g;
}

int MixerOut::sounding(const std::string& family) const {
    lock();
    const int n = mixer_.sounding(family);
    unlock();
    return n;
}

void MixerOut::sourceChanged(AudioSource& source) {
    if (!enabled_) return;
    Tracked& t = sources_[&source];
    t.life = source.lifeToken();
    lock();
    // The old voice is stopped first, so calling Play twice restarts the clip instead of layering
    // it. One-shots in `shots` are left to ring on, also after Stop.
    if (t.own) mixer_.stop(t.own);
    t.own = 0;
    if (source.isPlaying() && source.clip && source.clip->playable()) {
        const mixformat::Pcm pcm = pcmOf(source.clip, source.loop);
        t.own = mixer_.play(source.clip, pcm, source.loop, voiceOf(source));  // Play starts over from the beginning
    }
    unlock();
}

// Goes through follow rather than sourceChanged, because restarting the voice would lose the
// clip's place. A source that has played nothing isn't tracked and needs no change.
void MixerOut::sourceMuted(AudioSource& source) {
    const auto it = sources_.find(&source);
    if (it == sources_.end()) return;
    lock();
    follow(source, it->second);
    unlock();
}

// Expects the lock to be held by the caller. A second call for the same source finds no entry and
// does nothing, so repeated sourceGone calls are harmless.
void MixerOut::forget(const AudioSource& source) {
    const auto it = sources_.find(&source);
    if (it == sources_.end()) return;
    if (it->second.own) mixer_.stop(it->second.own);
    for (const auto& [id, _] : it->second.shots) mixer_.stop(id);
    sources_.erase(it);
}

void MixerOut::sourceGone(AudioSource& source) {
    lock();
    forget(source);
    unlock();
}

// Also runs under the caller's lock. Mute is sent as gain 0, which keeps the voice running,
// whereas a source no longer playing has its voice stopped.
void MixerOut::follow(const AudioSource& s, Tracked& t) {
    if (t.own) {
        if (!s.isPlaying()) {
            mixer_.stop(t.own);
            t.own = 0;
        } else {
            mixer_.setFade(t.own, s.fade);
            mixer_.set(t.own, s.mute ? 0 : s.volume, s.pan, s.layers);
        }
    }
    // Finished one-shots are dropped during the same pass that updates the rest, so the list
    // doesn't grow with old ids.
    std::erase_if(t.shots, [&](const auto& shot) {
        if (!mixer_.playing(shot.first)) return true;
        mixer_.setFade(shot.first, s.fade);
        mixer_.set(shot.first, s.mute ? 0 : s.volume * shot.second, s.pan, s.layers);
        return false;
    });
}

void MixerOut::update() {
    lock();
    for (auto it = sources_.begin(); it != sources_.end();) {
        Tracked& t = it->second;
        // This test must come before follow, which reads the source through its pointer.
        if (t.life.expired()) {
            // Gone without a word: nothing of it may be read, only its voices stopped.
            if (t.own) mixer_.stop(t.own);
            for (const auto& [id, _] : t.shots) mixer_.stop(id);
            it = sources_.erase(it);
            continue;
        }
        follow(*it->first, t);
        ++it;
    }
    unlock();
}
