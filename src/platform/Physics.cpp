// Placeholder collision world: replaced by the Bullet implementation.
#include "platform/Physics.h"

#include "platform/Engine.h"

// The world gets the collider's address, and OnDisable takes the same address out again. With no
// current engine both do nothing.
void Collider::OnEnable() {
    if (Engine::current) Engine::current->physics().add(*this);
}
void Collider::OnDisable() {
    if (Engine::current) Engine::current->physics().remove(*this);
}

// The box is aligned to the world axes; only the object's position and `center` are read, not its
// rotation or scale. A size of 2 centred on x = 5 spans 4 to 6.
Collider::Bounds BoxCollider::bounds() const {
    const Vector3 c = gameObject().position() + center;
    return {c - size * 0.5f, c + size * 0.5f};
}
Collider::Bounds SphereCollider::bounds() const {
    const Vector3 c = gameObject().position() + center;
    return {c - Vector3(radius), c + Vector3(radius)};
}
// `height` includes the round ends, so it counts as at least twice the radius: radius 0.5 with
// height 0.4 gives a half height of 0.5, a sphere's box.
Collider::Bounds CapsuleCollider::bounds() const {
    const Vector3 c = gameObject().position() + center;
    const float h = std::max(height, 2 * radius) * 0.5f;
    return {c - Vector3(radius, h, radius), c + Vector3(radius, h, radius)};
}
Collider::Bounds CharacterController::bounds() const {
    const Vector3 c = gameObject().position() + center;
    const float h = std::max(height, 2 * radius) * 0.5f;
    return {c - Vector3(radius, h, radius), c + Vector3(radius, h, radius)};
}

// `grounded_` goes by reference, so the world writes the mover's ground state during the call.
void CharacterController::Move(const Vector3& motion) {
    if (Engine::current) Engine::current->physics().move(*this, motion, grounded_);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) {
    return Engine::current && Engine::current->physics().raycast(origin, direction, hit, maxDistance);
}

struct PhysicsWorld::Impl {
    // Not owned: a collider has to be removed before it dies, or its pointer dangles here.
    std::vector<Collider*> colliders;
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::add(Collider& c) { impl_->colliders.push_back(&c); }
// Erases every entry with this address; a collider that is not listed changes nothing.
void PhysicsWorld::remove(Collider& c) { std::erase(impl_->colliders, &c); }
void PhysicsWorld::step() {}
bool PhysicsWorld::raycast(const Vector3&, const Vector3&, RaycastHit&, float) { return false; }
void PhysicsWorld::move(CharacterController& mover, const Vector3& motion, bool& grounded) {
    mover.gameObject().setPosition(mover.gameObject().position() + motion);
    grounded = false;
}
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
