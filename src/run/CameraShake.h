// src/run/CameraShake.h: jolts a transform with random offsets that fade out. There is one shake at
// a time for the whole process: the state is class-wide and the transform shaken is that of the
// component that started last.
#pragma once

#include "platform/runtime/GameObject.h"

#include <cstdint>

class CameraShake : public Behaviour {
public:
    enum class ShakeMode : std::int32_t { ONLY_X = 0, ONLY_Y = 1, ONLY_Z = 2, XY = 3, XZ = 4, XYZ = 5 };

    static inline Ref<GameObject> _transform;  // the transform shaken
    static inline float _elapsed = 0;          // seconds into the shake
    static inline float _time = 0;             // length of the shake
    static inline float _power = 0;            // largest offset, units
    static inline float percentComplete = 1;   // 0..1; exactly 1 while no shake runs
    static inline ShakeMode _mode = ShakeMode::XYZ;
    static inline Vector3 originalPosition{0, 0, 0};  // local position shaken around

    static void Shake(float duration, float power);
    // Starts a shake, or restarts the running one around the same centre.
    static void Shake(float duration, float power, ShakeMode mode);

    // Back to the state of a fresh process (tests use it; the game never does).
    static void resetClassState();

protected:
    void Start() override;
    void Update() override;
};
