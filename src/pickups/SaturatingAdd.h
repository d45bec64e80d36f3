// src/pickups/SaturatingAdd.h: adding to saved counts and balances without wrapping around.
#pragma once

#include <cstdint>
#include <limits>

// a + b, held at the 32-bit limits instead of overflowing: a balance of 2147483000 plus a reward of
// 20000 stays at 2147483647 rather than turning negative.
constexpr std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}
