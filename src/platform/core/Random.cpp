#include "platform/core/Random.h"

#include <chrono>
#include <exception>

void Random::InitState(std::uint32_t seed) { engine_.seed(seed); }

std::uint32_t Random::systemSeed() {
    // The clock is mixed in for systems whose random device is a fixed sequence.
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::uint32_t seed = static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(std::uint64_t(ticks) >> 32);
    try {
        seed ^= std::random_device{}();
    } catch (const std::exception&) {
        // no random device: the clock alone
    }
    return seed;
}

int Random::Range(int low, int high) {
    if (high <= low) return low;
    // The span of two ints fits 32 bits. The draw is scaled into it by a 64-bit product, and the few
    // draws that would favour some values are drawn again (Lemire's method): written out here rather
    // than left to a std::uniform_int_distribution, whose algorithm each C++ library chooses itself, so
    // that a seed deals the same street in every build. These are the numbers libstdc++'s
    // distribution gave for the same draws.
    const auto span = static_cast<std::uint32_t>(std::int64_t(high) - std::int64_t(low));
    std::uint64_t product = std::uint64_t(std::uint32_t(engine_())) * span;
    if (std::uint32_t(product) < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (std::uint32_t(product) < threshold) product = std::uint64_t(std::uint32_t(engine_())) * span;
    }
    return static_cast<int>(std::int64_t(low) + std::int64_t(product >> 32));
}

float Random::value() {
    // 24 random bits give every float step of [0, 1] with 1 included.
    return static_cast<float>(engine_() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float low, float high) { return low + (high - low) * value(); }

Vector3 Random::insideUnitSphere() {
    for (;;) {
        // One draw at a time: the order in which a call's arguments are worked out is each compiler's
        // own (GCC took them last first, clang first first). This is GCC's order, so a seed shakes the
        // camera as it did.
        const float z = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float x = Range(-1.0f, 1.0f);
        const Vector3 p(x, y, z);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
