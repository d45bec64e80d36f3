#include "platform/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "platform/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
constexpr int kOneShotGroup = 1;

// Holds stderr on /dev/null while it lives: the sound libraries below SDL write lines of their own
// there when they look for a device and find none. With --verbose they stay.
class QuietStderr {
public:
    QuietStderr() {
        if (Log::verbose) return;
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) restore();
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() { restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
};

void noSound(const char* why) {
    Log::warn("lanerun: no audio device, playing without sound");
    Log::debug(std::string("lanerun: ") + why);
}

}  // namespace

SdlAudio::SdlAudio() {
    bool opened = false;
    {
        QuietStderr quiet;
        subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        // The device takes the mix format as it is: SDL converts the finished mix to what the
        // hardware plays.
        opened = subsystem_ && Mix_OpenAudioDevice(mixformat::kRate, AUDIO_S16SYS, mixformat::kOutputChannels,
                                                   mixformat::kDeviceBuffer, nullptr, 0) == 0;
    }
    if (!subsystem_) {
        noSound(SDL_GetError());
        return;
    }
    if (!opened) {
        noSound(Mix_GetError());
        return;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0 || freq != mixformat::kRate || format != AUDIO_S16SYS ||
        channels != mixformat::kOutputChannels) {
        noSound("the mixer did not open in its format");
        Mix_CloseAudio();
        return;
    }
    device_ = true;
    // The mixer keeps its device's id to itself: it is the one playing among the opened devices
    // (their ids start at 2).
    for (SDL_AudioDeviceID id = 2; id < 2 + 16 && !deviceId_; ++id)
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) deviceId_ = id;
    Mix_MasterVolume(mixformat::kMasterVolume);
    // The master bus runs on the device's thread, over each buffer the mixer has summed.
    Mix_SetPostMix(
        [](void* bus, Uint8* stream, int len) {
            const size_t frames = size_t(std::max(len, 0)) / mixformat::kBytesPerFrame;
            static_cast<MasterBus*>(bus)->run(reinterpret_cast<std::int16_t*>(stream), frames);
        },
        &bus_);
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kSourceChannels);
    Mix_GroupChannels(kSourceChannels, kChannels - 1, kOneShotGroup);
    channels_.resize(kChannels);
}

SdlAudio::~SdlAudio() {
    if (device_) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [_, c] : chunks_)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudio::volumeOf(float v) { return mixformat::channelVolume(v); }

Mix_Chunk* SdlAudio::chunk(const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!clip || clip->samples.empty()) return nullptr;
    Chunk& c = chunks_[clip.get()];
    // A clip played as it is plays the same way looped or not.
    const bool same = c.clip == clip && c.samples == clip->samples.data() && c.size == clip->samples.size() &&
                      c.rate == clip->sampleRate;
    if (c.chunk && same && (c.loop == loop || c.pcm.samples.get() == clip->samples.data())) return c.chunk;
    if (c.chunk) {
        Mix_FreeChunk(c.chunk);  // halts the channels that play it
        c = {};
    }
    mixformat::Pcm pcm = mixformat::playable(clip, loop);
    if (!pcm || pcm.bytes() > 0xFFFFFFFFu) return nullptr;
    // The mixer only reads the samples.
    auto* bytes = const_cast<Uint8*>(reinterpret_cast<const Uint8*>(pcm.samples.get()));
    c.chunk = Mix_QuickLoad_RAW(bytes, Uint32(pcm.bytes()));
    if (!c.chunk) return nullptr;
    c.pcm = std::move(pcm);
    c.clip = clip;
    c.samples = clip->samples.data();
    c.size = clip->samples.size();
    c.rate = clip->sampleRate;
    c.loop = loop;
    return c.chunk;
}

void SdlAudio::start(int ch, const AudioSource* source, Mix_Chunk* c, float scale, bool own, bool loop) {
    if (ch < 0 || ch >= int(channels_.size())) return;
    Channel& slot = channels_[size_t(ch)];
    slot.source = source;
    slot.life = source ? source->lifeToken() : std::weak_ptr<void>();
    slot.scale = scale;
    slot.own = own;
    const float v = source ? (source->mute ? 0 : source->volume * scale) : scale;
    Mix_Volume(ch, volumeOf(v));
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) slot = {};
}

void SdlAudio::halt(int ch) {
    Mix_HaltChannel(ch);
    channels_[size_t(ch)] = {};
}

void SdlAudio::playOneShot(const AudioSource* source, const std::shared_ptr<AudioClip>& clip, float volume, bool /*atPoint*/,
                           const Vector3& /*position*/) {
    if (!device_ || suspended) return;  // a sound of a moment the player was away for
    Mix_Chunk* c = chunk(clip, false);
    if (!c) return;
    int ch = Mix_GroupAvailable(kOneShotGroup);
    if (ch < 0) {
        ch = Mix_GroupOldest(kOneShotGroup);
        if (ch < 0) return;
        halt(ch);
    }
    // The source's volume is already in `volume`; its mute and later changes are followed in update.
    const float base = source && source->volume > 0 ? source->volume : 1;
    start(ch, source, c, source ? volume / base : volume, false, false);
}

void SdlAudio::setSuspended(bool on) {
    AudioOut::setSuspended(on);
    if (deviceId_) SDL_PauseAudioDevice(deviceId_, on ? 1 : 0);
}

int SdlAudio::channelOf(const AudioSource& source) const {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].own && channels_[i].source == &source && !channels_[i].life.expired()) return int(i);
    return -1;
}

int SdlAudio::channelVolume(int ch) const { return device_ && ch >= 0 && ch < kChannels ? Mix_Volume(ch, -1) : -1; }

void SdlAudio::sourceChanged(AudioSource& source) {
    if (!device_) return;
    const int current = channelOf(source);
    if (!source.isPlaying()) {
        if (current >= 0) halt(current);
        return;
    }
    Mix_Chunk* c = chunk(source.clip, source.loop);
    if (!c) {
        if (current >= 0) halt(current);
        return;
    }
    int ch = current;
    if (ch < 0)
        for (int i = 0; i < kSourceChannels; ++i)
            if (!channels_[size_t(i)].source && !Mix_Playing(i)) {
                ch = i;
                break;
            }
    if (ch < 0) return;  // every source channel is taken
    Mix_HaltChannel(ch);
    start(ch, &source, c, 1, true, source.loop);  // Play starts over from the beginning
}

void SdlAudio::sourceGone(AudioSource& source) {
    if (!device_) return;
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].source == &source) halt(int(i));
}

void SdlAudio::update() {
    if (!device_) return;
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& slot = channels_[i];
        const int ch = int(i);
        if (!slot.source) continue;  // a clip played at a point: nothing to follow
        if (slot.life.expired() || !Mix_Playing(ch) || (slot.own && !slot.source->isPlaying())) {
            halt(ch);
            continue;
        }
        Mix_Volume(ch, volumeOf(slot.source->mute ? 0 : slot.source->volume * slot.scale));
    }
}
