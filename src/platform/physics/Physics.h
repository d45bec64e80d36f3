// src/platform/physics/Physics.h: colliders, trigger volumes, ray probes and the capsule character mover.
//
// Colliders live on objects; a trigger reports other colliders (solid or trigger) entering it
// (OnTriggerEnter, once per new overlap) and staying in it (OnTriggerStay, every physics step,
// the step of the enter included) to the components of both objects. A hidden or destroyed
// collider leaves its overlaps silently: no further callbacks, and a new enter when it comes back.
// Two colliders of one object do not meet.
//
// A collider's centre and size are in its object's local space: they follow the object's world
// position, rotation and scale, which the world picks up at each physics step (and the mover at
// each Move). The character mover's capsule stays upright whatever the object's rotation.
#pragma once

#include "platform/runtime/GameObject.h"

#include <memory>

class PhysicsWorld;

class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center{0, 0, 0};  // in the object's local space

    // World-space axis-aligned bounds of the collider (for the bot and debugging).
    struct Bounds {
        Vector3 min, max;
    };
    virtual Bounds bounds() const = 0;

    // Physics-world bookkeeping, owned by PhysicsWorld: set while the collider is in the world.
    void* physicsHandle = nullptr;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(Vector3 size, Vector3 center = {0, 0, 0}, bool trigger = false) : size(size) {
        this->center = center;
        isTrigger = trigger;
    }
    Vector3 size{1, 1, 1};
    Bounds bounds() const override;
};

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(float radius, Vector3 center = {0, 0, 0}, bool trigger = false) : radius(radius) {
        this->center = center;
        isTrigger = trigger;
    }
    float radius = 0.5f;
    Bounds bounds() const override;
};

// Upright capsule (along Y): height is the full height including the caps.
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, Vector3 center = {0, 0, 0}, bool trigger = false)
        : radius(radius), height(height) {
        this->center = center;
        isTrigger = trigger;
    }
    float radius = 0.5f;
    float height = 2;
    Bounds bounds() const override;
};

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
};

class Physics {
public:
    // The first solid collider along the ray within maxDistance. Triggers do not stop a probe, and a
    // collider that contains the origin is not hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance);
};

// The capsule character mover: a solid upright capsule that moves with collide-and-slide.
class CharacterController : public Collider {
public:
    struct Settings {
        float radius = 0.5f;
        float height = 2;
        Vector3 center{0, 0, 0};
        float stepOffset = 0.3f;
    };
    CharacterController() = default;
    explicit CharacterController(const Settings& s) : radius(s.radius), height(s.height), stepOffset(s.stepOffset) {
        center = s.center;
    }

    float radius = 0.5f;
    float height = 2;  // a height below 2 x radius gives the smallest capsule, a sphere
    float stepOffset = 0.3f;

    // Moves by `motion` (world units), sliding along solid colliders; triggers never block. Climbs
    // steps up to stepOffset high while on the ground, and keeps a gap of 0.01 from what it
    // touches. Does nothing while the mover is not live.
    void Move(const Vector3& motion);
    // Whether the last Move ended standing on something below.
    bool isGrounded() const { return grounded_; }
    Bounds bounds() const override;

private:
    bool grounded_ = false;
};

// The collision world of the engine: one per Engine.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();

    void add(Collider& c);
    void remove(Collider& c);
    // One physics step: colliders synced to their objects (those that moved), then trigger enter
    // and stay callbacks in registration order.
    void step();
    bool raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance);
    void move(CharacterController& mover, const Vector3& motion, bool& grounded);
    size_t colliderCount() const;

    // Where colliders find their world: the world of the engine that runs a scene, and the world of
    // the engine that runs frames (what Physics::Raycast probes). The engine sets both, being the one
    // that owns the worlds; unset, no collider joins a world and no probe hits.
    static PhysicsWorld* (*ofScene)(const Scene& scene);
    static PhysicsWorld* (*running)();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
