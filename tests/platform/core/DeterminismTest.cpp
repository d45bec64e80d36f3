// What a run's outcome is made of must come out the same in every build: the desktop's (GCC,
// libstdc++, glibc) and the web's (clang, libc++, musl, WebAssembly). These tests run in both (the web
// build runs them under node), so a fixed expectation here is checked against both.
#include "platform/core/PortableMath.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Steps between two floats of the same sign (0 when equal).
std::int64_t ulpsApart(float a, float b) {
    auto key = [](float f) {
        const auto i = std::bit_cast<std::int32_t>(f);
        return i < 0 ? -std::int64_t(i & 0x7fffffff) : std::int64_t(i);
    };
    return std::abs(key(a) - key(b));
}

// Floats across the ranges the game uses and far past them: small angles, whole turns, degrees
// taken as radians, tiny and huge values, both signs.
std::vector<float> sweep() {
    std::vector<float> v;
    for (int i = -4000; i <= 4000; ++i) v.push_back(float(i) * 0.00173f);  // -6.9 .. 6.9
    for (int i = -500; i <= 500; ++i) v.push_back(float(i) * 0.7853982f);  // near every multiple of pi/4
    for (int e = -40; e <= 20; ++e)
        for (float m : {1.0f, 1.3f, 1.9999f}) {
            v.push_back(std::ldexp(m, e));
            v.push_back(-std::ldexp(m, e));
        }
    return v;
}

std::uint64_t fnv(std::uint64_t h, float f) {
    const auto bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

TEST(PortableMath, WithinOneStepOfTheTrueValueAndMostlyOnIt) {
    // The C library's double functions, rounded once, stand in for the true value.
    long checked = 0, off = 0;
    auto check = [&](const char* what, float x, float got, double truth) {
        const float want = static_cast<float>(truth);
        ++checked;
        if (got != want) ++off;
        EXPECT_LE(ulpsApart(got, want), 1) << what << "(" << x << ") = " << got << ", not " << want;
    };
    for (float x : sweep()) {
        check("sin", x, portable::sin(x), std::sin(double(x)));
        check("cos", x, portable::cos(x), std::cos(double(x)));
        const portable::SinCos sc = portable::sincos(x);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(sc.sin), std::bit_cast<std::uint32_t>(portable::sin(x)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(sc.cos), std::bit_cast<std::uint32_t>(portable::cos(x)));
        const float s = std::clamp(x / 7, -1.0f, 1.0f);
        check("asin", s, portable::asin(s), std::asin(double(s)));
        for (float y : {x, -x * 3, 0.25f, -1e-3f})
            check("atan2", y, portable::atan2(y, x), std::atan2(double(y), double(x)));
    }
    EXPECT_LT(off * 10000, checked) << off << " of " << checked << " not the correctly rounded value";
}

TEST(PortableMath, ZerosInfinitiesAndNaNAsTheStandardFunctionsGiveThem) {
    constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float pi = 3.14159265f, half = 1.57079633f;
    for (float x : {inf, -inf, nan}) {
        EXPECT_TRUE(std::isnan(portable::sin(x))) << x;
        EXPECT_TRUE(std::isnan(portable::cos(x))) << x;
    }
    EXPECT_TRUE(std::signbit(portable::sin(-0.0f)));
    EXPECT_EQ(portable::cos(-0.0f), 1.0f);
    EXPECT_TRUE(std::signbit(portable::asin(-0.0f)));
    EXPECT_EQ(portable::asin(1), half);
    EXPECT_EQ(portable::asin(-1), -half);
    for (float x : {1.0001f, -2.0f, inf, nan}) EXPECT_TRUE(std::isnan(portable::asin(x))) << x;
    // Huge angles stay angles: a sine, not a number out of range.
    for (float x : {1e7f, 3e9f, 1e30f, -3.4e38f}) EXPECT_LE(std::abs(portable::sin(x)), 1.0f) << x;

    struct Case {
        float y, x, angle;
    };
    for (Case c : {Case{0.0f, 1, 0}, Case{-0.0f, 1, -0.0f}, Case{0.0f, -1, pi}, Case{-0.0f, -1, -pi}, Case{0.0f, -0.0f, pi},
                   Case{1, 0.0f, half}, Case{-1, -0.0f, -half}, Case{inf, inf, pi / 4}, Case{-inf, -inf, -3 * pi / 4},
                   Case{2, inf, 0}, Case{2, -inf, pi}, Case{-inf, 5, -half}}) {
        const float a = portable::atan2(c.y, c.x);
        EXPECT_EQ(a, c.angle) << "atan2(" << c.y << ", " << c.x << ")";
        EXPECT_EQ(std::signbit(a), std::signbit(c.angle)) << "atan2(" << c.y << ", " << c.x << ")";
    }
    EXPECT_TRUE(std::isnan(portable::atan2(nan, 1)));
    EXPECT_TRUE(std::isnan(portable::atan2(1, nan)));
}

TEST(PortableMath, TheSameBitsInEveryBuild) {
    std::uint64_t h = 14695981039346656037ull;
    for (float x : sweep()) {
        const portable::SinCos sc = portable::sincos(x);
        h = fnv(fnv(h, sc.sin), sc.cos);
        h = fnv(h, portable::asin(std::clamp(x / 7, -1.0f, 1.0f)));
        h = fnv(h, portable::atan2(x, 0.75f - x));
    }
    // Changing the functions changes this number: take the new one only if the results are meant to change.
    EXPECT_EQ(h, 0xdffd5f5706ad7bbbull) << std::hex << h;
}

TEST(RandomNumbers, ASeedDealsTheSameNumbersInEveryBuild) {
    Random::InitState(20261224);
    std::vector<int> got;
    for (int high : {2, 3, 6, 23, 1000, 1 << 30}) got.push_back(Random::Range(0, high));
    got.push_back(Random::Range(-7, 7));
    got.push_back(Random::Range(INT32_MIN, INT32_MAX));
    got.push_back(static_cast<int>(Random::value() * (1 << 24)));
    const Vector3 p = Random::insideUnitSphere();
    for (float f : {p.x, p.y, p.z}) got.push_back(static_cast<int>(f * (1 << 24)));
    // These are the numbers std::uniform_int_distribution of libstdc++ gave from the same seed.
    EXPECT_EQ(got, (std::vector<int>{0, 1, 4, 18, 360, 342568886, -4, -1299553044, 12241759, 8301548, -14088990, -3479333}));
}
