/*
 * Renders a mix offline, in step with the time handed to it, and stores samples as a WAV file.
 * advance() turns elapsed time into a frame count and has the inherited mixer_ render the frames
 * still missing onto the end of mix_, the kept parts growing to the same length.
 */
#include "platform/sound/SdlMixdown.h"

#include <cmath>
#include <fstream>

using namespace mixformat;

SdlMixdown::SdlMixdown(bool keepParts) : MixerOut(keepParts), keepParts_(keepParts) {}

void SdlMixdown::advance(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    seconds_ += seconds;
    // The total time is rounded, not each step, so fractions of a frame carry over: at 48 kHz,
    // steps of 1/144 s make 333, 334 and 333 frames, 1000 in all.
    const long long want = std::llround(seconds_ * kRate);
    const long long have = frames();
    if (want <= have) return;
    const auto made = size_t(want - have);
    const size_t from = mix_.size();
    mix_.resize(from + made * kOutputChannels, 0);
    if (keepParts_) {
        bed_.resize(mix_.size(), 0);
        music_.resize(mix_.size(), 0);
        unducked_.resize(mix_.size(), 0);
    }
    mixer_.render(mix_.data() + from, made, keepParts_ ? bed_.data() + from : nullptr,
                  keepParts_ ? music_.data() + from : nullptr, keepParts_ ? unducked_.data() + from : nullptr);
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::uint64_t bytes = samples.size() * 2;
    // The RIFF size counts 36 header bytes (4 + 24 + 8) besides the samples, and the sum has to
    // fit 32 bits.
    if (bytes > 0xFFFFFFFFull - 36) return false;
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    out.write("RIFF", 4);
    u32(std::uint32_t(36 + bytes));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(kOutputChannels);
    u32(kRate);
    u32(kRate * kBytesPerFrame);
    u16(kBytesPerFrame);
    u16(16);
    out.write("data", 4);
    u32(std::uint32_t(bytes));
    for (std::int16_t s : samples) u16(std::uint16_t(s));
    // Flushed before the state is read, so a failed last write is reported too.
    out.flush();
    return bool(out);
}
