#include "content/LavaGlow.h"

#include "platform/core/PortableMath.h"
#include "platform/runtime/Time.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

void LavaGlow::Start() {
    if (material) rest_ = material->color;
}

void LavaGlow::Update() {
    if (!material || !(period > 0)) return;
    // Kept within one period, so the pulse keeps its shape however long the run.
    time_ = std::fmod(time_ + Time::deltaTime, period);
    const float k = 1 + depth * portable::sin(glm::two_pi<float>() * time_ / period);
    material->color = Color{rest_.r * k, rest_.g * k, rest_.b * k, rest_.a};
}
