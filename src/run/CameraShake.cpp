#include "run/CameraShake.h"

#include "flow/GameFlags.h"
#include "platform/core/Random.h"
#include "platform/runtime/Time.h"
#include "run/RunState.h"

void CameraShake::Start() {
    // A new camera starts still: a shake left frozen by the last run's death does not carry over.
    percentComplete = 1;
    _elapsed = _time = 0;
    _transform = &gameObject();
}

void CameraShake::Shake(float duration, float power) { Shake(duration, power, ShakeMode::XYZ); }

void CameraShake::Shake(float duration, float power, ShakeMode mode) {
    // Until a camera has registered there is nothing to shake.
    if (!_transform) return;
    // Overlapping shakes keep the first centre, so the camera cannot drift.
    if (percentComplete == 1) originalPosition = _transform->localPosition();
    _mode = mode;
    _elapsed = 0;
    _time = duration;
    _power = power;
}

void CameraShake::Update() {
    // Dead, paused or riding: the shake waits where it is.
    if (!(_elapsed < _time) || RunState::iDie || GameFlags::pause || RunState::iFly || RunState::iPlane) return;
    if (!_transform) return;

    _elapsed += Time::deltaTime;
    percentComplete = mathf::clamp01(_elapsed / _time);
    const Vector3 offset = Random::insideUnitSphere() * _power * (1 - percentComplete);

    Vector3 kept{0, 0, 0};
    switch (_mode) {
    case ShakeMode::ONLY_X: kept.x = offset.x; break;
    case ShakeMode::ONLY_Y: kept.y = offset.y; break;
    case ShakeMode::ONLY_Z: kept.z = offset.z; break;
    case ShakeMode::XY: kept = {offset.x, offset.y, 0}; break;
    case ShakeMode::XZ: kept = {offset.x, 0, offset.z}; break;
    case ShakeMode::XYZ: kept = offset; break;
    default: return;
    }
    _transform->setLocalPosition(originalPosition + kept);
}

void CameraShake::resetClassState() {
    _transform = nullptr;
    _elapsed = _time = _power = 0;
    percentComplete = 1;
    _mode = ShakeMode::XYZ;
    originalPosition = {0, 0, 0};
}
