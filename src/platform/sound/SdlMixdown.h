// src/platform/sound/SdlMixdown.h: what a player would hear, mixed offline on the game's frame clock.
//
// A sound output for `sim --audio-out` and `shot --audio-out`: the same rules (MixerOut), mixer and
// master bus as the sound device, so the file holds what the window plays. Instead of a device
// taking the sound as it goes, advance() mixes the next stretch of time.
#pragma once

#include "platform/sound/MixerOut.h"

#include <cstdint>
#include <string>
#include <vector>

class SdlMixdown : public MixerOut {
public:
    // With `keepParts` the mixdown also keeps the bed (the sources' own clips alone), the music alone
    // and each one-shot as it started, for measuring the mix.
    explicit SdlMixdown(bool keepParts = false);

    // Mixes the next `seconds` (the frame's unscaled time) onto the end of the mix.
    void advance(double seconds);

    // 16-bit interleaved stereo in the mix format (mixformat::kRate), after the master bus (so
    // MasterBus::kDelay frames and the half-band filter's millisecond behind the frame clock). The
    // bed, the music and the music as it would be without ducking, kept with `keepParts`, through
    // buses of their own.
    const std::vector<std::int16_t>& mix() const { return mix_; }
    const std::vector<std::int16_t>& bed() const { return bed_; }
    const std::vector<std::int16_t>& music() const { return music_; }
    const std::vector<std::int16_t>& unduckedMusic() const { return unducked_; }
    long long frames() const { return static_cast<long long>(mix_.size() / mixformat::kOutputChannels); }

protected:
    long long framesNow() const override { return frames(); }

private:
    bool keepParts_;
    std::vector<std::int16_t> mix_, bed_, music_, unducked_;
    double seconds_ = 0;
};

// Writes 16-bit samples in the mix format (interleaved stereo at mixformat::kRate) as a WAV file;
// false when it cannot.
bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples);
