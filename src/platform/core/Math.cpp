#include "platform/core/Math.h"

#include "platform/core/PortableMath.h"

namespace mathf {

// The turn by `radians` about a unit axis (glm::angleAxis, with the run's own sine and cosine).
static Quaternion angleAxis(float radians, const Vector3& axis) {
    const portable::SinCos half = portable::sincos(radians * 0.5f);
    return Quaternion(half.cos, axis * half.sin);
}

Quaternion fromEuler(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    const Quaternion qx = angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

static float wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9999f) d = 0;  // keep a full turn from reading as 360
    return d;
}

Vector3 toEuler(const Quaternion& q) {
    // Rotation matrix of R = Ry * Rx * Rz; its element m[2][1] (row 1, column 2) is -sin(x).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = portable::asin(std::clamp(sx, -1.0f, 1.0f));
        y = portable::atan2(m[2][0], m[2][2]);
        z = portable::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: pitch at +-90 degrees, fold the roll into the yaw.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = portable::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

}  // namespace mathf
