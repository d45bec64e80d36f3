/*
 * Folds the state of each frame into one running 64-bit FNV-1a hash. addFrame feeds the run's
 * variables and then the scene's objects through bytes(), which updates h_ in place, so the order
 * of frames, fields and objects is part of the result. hex() only formats h_ and may be called at
 * any point.
 */
#include "app/StateDigest.h"

#include "flow/GameFlags.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"
#include "run/RunState.h"

#include <fmt/format.h>

void StateDigest::bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        h_ ^= b[i];
        h_ *= 1099511628211ull;  // FNV-1a's prime
    }
}

void StateDigest::addFrame(const Scene& scene, long long frame) {
    value(frame);
    value(Time::time);
    value(RunState::speed);
    value(RunState::Distance);
    value(GameFlags::coin);
    for (bool flag : {RunState::iDie, RunState::iJump, RunState::iRoll, RunState::iFly, RunState::iPlane, RunState::iMagnet,
                      RunState::doubleJump, RunState::zombieFollow, GameFlags::SaveMe})
        value(static_cast<unsigned char>(flag));
    value(static_cast<std::uint64_t>(scene.objectCount()));  // as wide in every build
    for (const auto& object : scene.objects()) {
        const std::string& name = object->name();
        bytes(name.data(), name.size());
        value(static_cast<unsigned char>(object->activeSelf()));
        const Vector3 p = object->localPosition(), s = object->localScale();
        const Quaternion q = object->localRotation();
        // Floats go in one by one as raw bits, so 0.0 and -0.0 give different digests.
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z}) value(f);
    }
}

std::string StateDigest::hex() const { return fmt::format("{:016x}", h_); }
