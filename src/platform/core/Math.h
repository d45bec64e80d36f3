// src/platform/core/Math.h: vectors, colours and the interpolation helpers the game uses.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;

// RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    // The yellow of the best-score counter: (1, 0.92, 0.016).
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
};

namespace mathf {

inline float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Linear interpolation with the factor clamped to 0..1.
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline Vector3 lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * clamp01(t); }

inline float distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

// Euler angles in degrees, applied Z first, then X, then Y (the order the game's content assumes).
Quaternion fromEuler(const Vector3& degrees);
// The inverse of fromEuler, each angle in [0, 360).
Vector3 toEuler(const Quaternion& q);

}  // namespace mathf
