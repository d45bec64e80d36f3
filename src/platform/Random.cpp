#include "platform/Random.h"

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
    // Widen so that ranges near the limits of int cannot overflow.
    const std::int64_t span = std::int64_t(high) - std::int64_t(low);
    std::uniform_int_distribution<std::int64_t> d(0, span - 1);
    return static_cast<int>(std::int64_t(low) + d(engine_));
}

float Random::value() {
    // 24 random bits give every float step of [0, 1] with 1 included.
    return static_cast<float>(engine_() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float low, float high) { return low + (high - low) * value(); }

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
