#include "world/ShaderSeting.h"

#include "flow/GameFlags.h"
#include "platform/runtime/Time.h"
#include "run/RunState.h"

void ShaderSeting::Start() { speedMove = RunState::speed; }

void ShaderSeting::Update() {
    if (GameFlags::pause || RunState::iDie) return;
    const float dt = Time::deltaTime;

    // Each step covers a fixed share of the way left, so a sweep slows towards its end and turns
    // within 0.01 of it. Towards +moveX and upwards the sweeps run faster.
    if (!ok) {
        xPos = mathf::lerp(xPos, -moveX, dt * speedMove / 100);
        if (xPos <= 0.01f - moveX) ok = !ok;
    } else {
        xPos = mathf::lerp(xPos, moveX, dt * speedMove / 85);
        if (xPos >= moveX - 0.01f) ok = !ok;
    }

    if (!ok2) {
        yPos = mathf::lerp(yPos, -moveY / 3, dt * speedMove / 45);
        if (yPos <= -moveY / 3 + 0.01f) ok2 = !ok2;
    } else {
        yPos = mathf::lerp(yPos, moveY, dt * speedMove / 35);
        if (yPos >= moveY - 0.01f) ok2 = !ok2;
    }

    for (const auto& m : blocksMaterialList) {
        if (!m) continue;
        m->SetFloat("_Dist", distance);
        m->SetVector("_QOffset", Vector4(xPos, yPos, 0, 0));
        m->SetColor("_Color", fogColor);
    }
}
