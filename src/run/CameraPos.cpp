/*
 * Eases x, y and the angles by a share of the frame time, and holds still during a pause or
 * without a player.
 */
#include "run/CameraPos.h"

#include "flow/GameFlags.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Time.h"

void CameraPos::Start() {
    Time::vSyncCount = 0;
    target = scene().findWithTag("Player");
}

void CameraPos::Update() {
    if (FPSLimit != Time::targetFrameRate) Time::targetFrameRate = FPSLimit;
}

void CameraPos::LateUpdate() {
    if (GameFlags::pause || !target) return;
    const float dt = Time::deltaTime;
    const Vector3 p = target->position();

    posCamera.x = mathf::lerp(posCamera.x, p.x, 4 * dt);
    posCamera.y = mathf::lerp(posCamera.y, p.y + startPos.y, 3 * dt);
    // Along the track the camera does not lag: it stays exactly startPos.z behind.
    posCamera.z = p.z + startPos.z;
    gameObject().setPosition(posCamera);

    const Vector3 current = gameObject().eulerAngles();
    // Taking the current z as target leaves roll alone, while yaw eases to 0.
    angleCam = {angle, 0, current.z};
    gameObject().setEulerAngles(mathf::lerp(current, angleCam, 2 * dt));
}
