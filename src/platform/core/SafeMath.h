// src/platform/core/SafeMath.h: 32-bit balance arithmetic that saturates instead of wrapping.
#pragma once

#include <cstdint>
#include <limits>

// a + b, held within the range of a 32-bit signed integer.
constexpr std::int32_t satAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t r = std::int64_t(a) + std::int64_t(b);
    if (r > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (r < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}
