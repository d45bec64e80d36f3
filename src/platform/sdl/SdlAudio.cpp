#include "platform/sdl/SdlAudio.h"

#include <SDL2/SDL.h>

#include "platform/core/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Holds stderr on /dev/null while it lives: the sound libraries below SDL write lines of their own
// there when they look for a device and find none. With --verbose they stay.
class QuietStderr {
public:
    QuietStderr() {
        if (Log::verbose) return;
        // Text still buffered goes to the real stderr before the switch.
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If the dup fails the test stops before dup2, so stderr is not replaced without a way
        // back.
        if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) restore();
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() { restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

private:
    int saved_ = -1;
};

void noSound(const char* why) {
    Log::warn("lanerun: no audio device, playing without sound");
    Log::debug(std::string("lanerun: ") + why);
}

}  // namespace

SdlAudio::SdlAudio() {
    enabled_ = false;  // until the device opens
    QuietStderr quiet;
    subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!subsystem_) {
        quiet.restore();
        noSound(SDL_GetError());
        return;
    }
    SDL_AudioSpec want{};
    want.freq = mixformat::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(mixformat::kOutputChannels);
    want.samples = Uint16(mixformat::kDeviceBuffer);
    want.userdata = this;
    // The device's thread takes each buffer from the mixer; SDL converts only for a device that
    // cannot play the mix format itself.
    want.callback = [](void* self, Uint8* stream, int len) {
        auto* audio = static_cast<SdlAudio*>(self);
        const size_t frames = size_t(std::max(len, 0)) / mixformat::kBytesPerFrame;
        audio->mixer_.render(reinterpret_cast<std::int16_t*>(stream), frames);
    };
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        const std::string why = SDL_GetError();
        quiet.restore();
        noSound(why.c_str());
        return;
    }
    enabled_ = true;
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::setSuspended(bool on) {
    MixerOut::setSuspended(on);
    if (device_) SDL_PauseAudioDevice(device_, on ? 1 : 0);
}

void SdlAudio::lock() const {
    if (device_) SDL_LockAudioDevice(device_);
}

void SdlAudio::unlock() const {
    if (device_) SDL_UnlockAudioDevice(device_);
}
