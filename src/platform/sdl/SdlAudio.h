// src/platform/sdl/SdlAudio.h: the game's sound on the device, through SDL's audio.
//
// The device is opened in the mix format (MixFormat: 48 kHz 16-bit stereo) and its callback takes
// each buffer from the game's mixer (SoundMixer, through the rules of MixerOut that the mixdown of
// `sim --audio-out` follows too). The game's thread changes the mixer only with the device locked.
// Without a sound device everything runs and nothing is heard.
#pragma once

#include "platform/sound/MixerOut.h"

#include <cstdint>

class SdlAudio : public MixerOut {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool hasDevice() const { return device_ != 0; }
    // Pauses the device itself (on the web SDL keeps feeding the page's audio context silence; the
    // page suspends that context).
    void setSuspended(bool on) override;

protected:
    void lock() const override;
    void unlock() const override;

private:
    bool subsystem_ = false;
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID
};
