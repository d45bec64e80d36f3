// The smaller texture levels made on the CPU.
#include "platform/sdl/GlRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A picture of one channel, repeated into RGBA.
std::vector<std::uint8_t> rgba(const std::vector<int>& grey) {
    std::vector<std::uint8_t> out;
    for (int v : grey)
        for (int c = 0; c < 4; ++c) out.push_back(std::uint8_t(v));
    return out;
}

TEST(Mipmap, EachLevelFiltersTheOneAboveAtItsTexelCentres) {
    struct Case {
        const char* name;
        int w, h;
        std::vector<int> src;
        int nw, nh;
        std::vector<int> want;
    };
    // Each new texel is sampled at its own centre in the level above, with linear weights between
    // neighbours. For 5 into 2 the step is 2.5, so the centres fall at 0.5 * 2.5 - 0.5 = 0.75 and
    // 1.5 * 2.5 - 0.5 = 3.25, giving 30 and 130. The column's lower pair averages 227.5 and rounds
    // up to 228.
    const Case cases[] = {
        {"a 2 x 2 block: its mean, rounded", 2, 2, {0, 255, 255, 255}, 1, 1, {191}},
        {"blocks side by side", 4, 2, {10, 20, 100, 200, 30, 40, 0, 0}, 2, 1, {25, 75}},
        {"a column", 1, 4, {0, 100, 200, 255}, 1, 2, {50, 228}},
        {"an odd width: the middle texel's centre", 3, 1, {0, 90, 255}, 1, 1, {90}},
        {"an odd width of 5 into 2", 5, 1, {0, 40, 80, 120, 160}, 2, 1, {30, 130}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out;
        halfSize(rgba(c.src), c.w, c.h, out, c.nw, c.nh);
        EXPECT_EQ(out, rgba(c.want)) << c.name;
    }
}

}  // namespace
