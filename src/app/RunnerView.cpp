#include "app/RunnerView.h"

#include "platform/physics/Physics.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"
#include "run/RunState.h"

#include <glm/geometric.hpp>

namespace {

constexpr int kMostHits = 8;        // colliders looked through on one segment
constexpr float kStepPast = 1e-3f;  // from a hit point on into the collider hit

// A bar of the roll: overhead (its underside above the chest) and across the runner's lane, over
// the runner or one it has just rolled under. Seen from behind and above, a rolling runner is under
// or just past such a bar whatever the camera does.
bool rolledUnder(const Collider& c, const Vector3& chest, float radius) {
    const Collider::Bounds b = c.bounds();
    return chest.x >= b.min.x - radius && chest.x <= b.max.x + radius && b.min.z <= chest.z + radius && b.min.y >= chest.y;
}

}  // namespace

RunnerView runnerView(Scene& scene) {
    RunnerView view;
    const Camera* camera = Camera::main();
    GameObject* player = scene.findWithTag("Player");
    const CharacterController* mover = player ? player->get<CharacterController>() : nullptr;
    if (!camera || !mover || !mover->isLive()) return view;
    view.measured = true;

    const Vector3 eye = camera->gameObject().position();
    const Vector3 chest = player->position() + mover->center + Vector3(0, 0.25f * mover->height, 0);
    Vector3 from = chest;  // from the chest outwards; the runner's own colliders are looked through
    const Vector3 towards = eye - chest;
    const float length = glm::length(towards);
    if (!(length > 1e-4f)) return view;
    const Vector3 dir = towards / length;
    float left = length;
    // A roll, or its last frame: the mover keeps the roll's small shape until the next frame.
    const bool rolling = RunState::iRoll || mover->height < 2 * mover->radius;
    for (int i = 0; i < kMostHits && left > 0; ++i) {
        RaycastHit hit;
        if (!Physics::Raycast(from, dir, hit, left)) return view;
        const bool own = hit.gameObject == player;
        if (!own && !(rolling && hit.collider && rolledUnder(*hit.collider, chest, mover->radius))) {
            view.occluded = true;
            return view;
        }
        const float step = hit.distance + kStepPast;
        from = from + dir * step;
        left -= step;
    }
    return view;
}
