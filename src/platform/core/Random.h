// src/platform/core/Random.h: the game's random numbers, from one seedable generator.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <random>  // std::mt19937, whose sequence the standard fixes

class Random {
public:
    static void InitState(std::uint32_t seed);
    // A seed drawn from the system (a different one at each call and launch).
    static std::uint32_t systemSeed();
    // An integer in [low, high); low when the range is empty.
    static int Range(int low, int high);
    // A float in [low, high].
    static float Range(float low, float high);
    // A float in [0, 1].
    static float value();
    // A point inside the sphere of radius 1.
    static Vector3 insideUnitSphere();

private:
    static inline std::mt19937 engine_{12345u};
};
