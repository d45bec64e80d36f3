// src/platform/physics/Physics.cpp: the collision world on Bullet's collision layer (no dynamics).
//
// Every live collider is a Bullet collision object in a btDbvtBroadphase. Solids block ray probes
// and the mover; triggers only report overlaps. The broadphase keeps a cache of pairs whose bounds
// overlap, filtered by collision groups so that only pairs with a trigger in them are kept.
//
// A physics step: every collider whose object, ancestors or own values changed is synced (shared
// ancestors are compared once per step, not once per collider); the cached pairs are tested
// exactly; the overlapping ones, in registration order, become enter and stay callbacks.
//
// Overlaps and ray probes use exact tests on boxes, spheres and capsules written here: Bullet's
// general convex algorithms cost about a microsecond a pair, and a run scene has about a hundred
// pairs a step. The mover sweeps its capsule with Bullet's convex casts against the solids near it.
#include "platform/physics/Physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Collision groups: a solid pairs only with triggers, a trigger with everything.
constexpr int kSolidGroup = 1;
constexpr int kTriggerGroup = 2;

constexpr float kSkin = 0.01f;  // gap the mover keeps from solid surfaces
constexpr float kPenetrationSlop = 0.002f;
constexpr float kGroundNormalY = 0.7f;  // surfaces up to about 45 degrees carry the mover
constexpr float kMinMove = 1e-6f;
constexpr int kSlideIterations = 4;
constexpr int kDepenetrationIterations = 4;
constexpr float kMaxRayLength = 1e5f;  // an endless probe is cut here
constexpr float kMinExtent = 1e-4f;    // smallest half size, radius or height a shape gets
constexpr float kBoxMargin = 0.04f;

btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// World placement of an object, composed from its chain of local transforms (no shear).
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

Pose worldPose(const GameObject& o) {
    Pose p{o.localPosition(), o.localRotation(), o.localScale()};
    for (const GameObject* a = o.parent(); a; a = a->parent()) {
        const Quaternion r = a->localRotation();
        p.position = a->localPosition() + r * (a->localScale() * p.position);
        p.rotation = r * p.rotation;
        p.scale = a->localScale() * p.scale;
    }
    return p;
}

enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mover };

// Which of the four colliders this is; none for a kind the world does not know.
std::optional<Kind> kindOf(const Collider& c) {
    if (dynamic_cast<const CharacterController*>(&c)) return Kind::Mover;
    if (dynamic_cast<const BoxCollider*>(&c)) return Kind::Box;
    if (dynamic_cast<const SphereCollider*>(&c)) return Kind::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return Kind::Capsule;
    return std::nullopt;
}

// Bitwise differences of values, register to register: zero when equal. A NaN equals itself here,
// so it does not read as a change at every step.
inline std::uint32_t diff(float a, float b) { return std::bit_cast<std::uint32_t>(a) ^ std::bit_cast<std::uint32_t>(b); }
inline std::uint32_t diff(const Vector3& a, const Vector3& b) { return diff(a.x, b.x) | diff(a.y, b.y) | diff(a.z, b.z); }
inline std::uint32_t diff(const Quaternion& a, const Quaternion& b) {
    return diff(a.x, b.x) | diff(a.y, b.y) | diff(a.z, b.z) | diff(a.w, b.w);
}

// The values a collider is made of, read straight from the component.
struct Params {
    Vector3 center{0, 0, 0};
    Vector3 dims{0, 0, 0};  // box: size; sphere: (radius, 0, 0); capsule and mover: (radius, height, 0)
    bool trigger = false;
};
inline bool same(const Params& a, const Params& b) {
    return (diff(a.center, b.center) | diff(a.dims, b.dims)) == 0 && a.trigger == b.trigger;
}

inline Params paramsOf(const Collider& c, Kind kind) {
    Params p;
    p.center = c.center;
    p.trigger = c.isTrigger;
    switch (kind) {
    case Kind::Box: p.dims = static_cast<const BoxCollider&>(c).size; break;
    case Kind::Sphere: p.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0}; break;
    case Kind::Capsule: {
        const auto& cc = static_cast<const CapsuleCollider&>(c);
        p.dims = {cc.radius, cc.height, 0};
        break;
    }
    case Kind::Mover: {
        const auto& m = static_cast<const CharacterController&>(c);
        p.dims = {m.radius, m.height, 0};
        p.trigger = false;  // the mover is always solid
        break;
    }
    }
    return p;
}

// The collider's solid in world space: a box, a sphere, or an upright capsule (along the rotated Y
// axis) whose straight part has half length halfHeight.
struct Geometry {
    enum Shape : std::uint8_t { Box, Sphere, Capsule } shape = Box;
    Vector3 center{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    glm::mat3 axes{1};      // the rotation as a matrix: its columns are the local axes in world space
    bool aligned = true;    // not rotated
    Vector3 half{0, 0, 0};  // box half extents
    float radius = 0;
    float halfHeight = 0;
};

Geometry geometryOf(Kind kind, const Params& p, const Pose& pose) {
    Geometry g;
    const Vector3 s = glm::abs(pose.scale);
    g.center = pose.position + pose.rotation * (pose.scale * p.center);
    const float q2 = glm::dot(pose.rotation, pose.rotation);
    if (kind != Kind::Mover && q2 > 1e-12f) g.rotation = pose.rotation / std::sqrt(q2);
    g.aligned = g.rotation == Quaternion(1, 0, 0, 0);
    g.axes = glm::mat3_cast(g.rotation);
    switch (kind) {
    case Kind::Box:
        g.shape = Geometry::Box;
        g.half = glm::max(glm::abs(p.dims) * s * 0.5f, Vector3(kMinExtent));
        break;
    case Kind::Sphere:
        g.shape = Geometry::Sphere;
        g.radius = std::max(std::abs(p.dims.x) * std::max({s.x, s.y, s.z}), kMinExtent);
        break;
    case Kind::Capsule:
    case Kind::Mover: {
        g.radius = std::max(std::abs(p.dims.x) * std::max(s.x, s.z), kMinExtent);
        // A height below two radii gives the smallest capsule, a sphere.
        g.halfHeight = std::abs(p.dims.y) * s.y * 0.5f - g.radius;
        g.shape = g.halfHeight > kMinExtent ? Geometry::Capsule : Geometry::Sphere;
        if (g.shape == Geometry::Sphere) g.halfHeight = 0;
        break;
    }
    }
    return g;
}

Collider::Bounds boundsOf(const Geometry& g) {
    const glm::mat3& r = g.axes;
    Vector3 e;
    switch (g.shape) {
    case Geometry::Box:
        for (int i = 0; i < 3; ++i)
            e[i] = std::abs(r[0][i]) * g.half.x + std::abs(r[1][i]) * g.half.y + std::abs(r[2][i]) * g.half.z;
        break;
    case Geometry::Sphere: e = Vector3(g.radius); break;
    case Geometry::Capsule: e = glm::abs(r[1]) * g.halfHeight + Vector3(g.radius); break;
    }
    return {g.center - e, g.center + e};
}

template <class C>
Collider::Bounds boundsOf(const C& c, Kind kind) {
    return boundsOf(geometryOf(kind, paramsOf(c, kind), worldPose(c.gameObject())));
}

std::unique_ptr<btConvexShape> makeShape(const Geometry& g) {
    switch (g.shape) {
    case Geometry::Box: {
        auto box = std::make_unique<btBoxShape>(toBt(g.half));
        box->setMargin(std::min(kBoxMargin, 0.5f * std::min({g.half.x, g.half.y, g.half.z})));
        return box;
    }
    case Geometry::Sphere: return std::make_unique<btSphereShape>(g.radius);
    case Geometry::Capsule: return std::make_unique<btCapsuleShape>(g.radius, 2 * g.halfHeight);
    }
    return nullptr;
}

bool sameShape(const Geometry& a, const Geometry& b) {
    return a.shape == b.shape && a.half == b.half && a.radius == b.radius && a.halfHeight == b.halfHeight;
}

// Whether a point lies in the solid (its surface included).
bool contains(const Geometry& g, const Vector3& point) {
    const Vector3 p = glm::transpose(g.axes) * (point - g.center);
    switch (g.shape) {
    case Geometry::Box: return std::abs(p.x) <= g.half.x && std::abs(p.y) <= g.half.y && std::abs(p.z) <= g.half.z;
    case Geometry::Sphere: return glm::dot(p, p) <= g.radius * g.radius;
    case Geometry::Capsule: {
        const Vector3 d = p - Vector3(0, std::clamp(p.y, -g.halfHeight, g.halfHeight), 0);
        return glm::dot(d, d) <= g.radius * g.radius;
    }
    }
    return false;
}

// ---- exact overlap tests ----
//
// Spheres and capsules are both a segment with a radius (a sphere's segment is a point).

struct Segment {
    Vector3 a, b;
};

Segment segmentOf(const Geometry& g) {
    const Vector3 up = g.axes[1] * g.halfHeight;
    return {g.center - up, g.center + up};
}

// Squared distance between two segments (closest points as in Ericson, Real-Time Collision
// Detection, 5.1.9).
float segmentDistance2(const Segment& s1, const Segment& s2) {
    constexpr float eps = 1e-12f;
    const Vector3 d1 = s1.b - s1.a, d2 = s2.b - s2.a, r = s1.a - s2.a;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    if (a <= eps && e <= eps) {
        // two points
    } else if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    const Vector3 gap = (s1.a + d1 * s) - (s2.a + d2 * t);
    return glm::dot(gap, gap);
}

// Squared distance between a segment and a box centred at the origin with half extents h. Along
// the segment the distance is a convex piecewise quadratic whose pieces end where the segment
// crosses the box's slabs: minimise each piece.
float segmentBoxDistance2(const Vector3& p, const Vector3& d, const Vector3& h) {
    std::array<float, 8> ts;
    int n = 0;
    ts[n++] = 0;
    ts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (float bound : {-h[i], h[i]}) {
            const float t = (bound - p[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // a handful of values: insertion sort
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = ts[k], t1 = ts[k + 1], mid = 0.5f * (t0 + t1);
        float qa = 0, qb = 0, qc = 0;  // qa t^2 + qb t + qc on this piece
        for (int i = 0; i < 3; ++i) {
            const float x = p[i] + d[i] * mid;
            if (x >= -h[i] && x <= h[i]) continue;
            const float off = p[i] - (x > h[i] ? h[i] : -h[i]);
            qa += d[i] * d[i];
            qb += 2 * off * d[i];
            qc += off * off;
        }
        const float t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
        best = std::min(best, std::max(0.0f, (qa * t + qb) * t + qc));
    }
    return best;
}

// Two boxes by the separating axis test (Ericson 4.4.1): the 15 axes of the boxes' faces and
// edge pairs.
bool boxesOverlap(const Geometry& a, const Geometry& b) {
    constexpr float eps = 1e-6f;  // keeps near-parallel edge axes from cancelling to nothing
    glm::mat3 r, ar;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = glm::dot(a.axes[i], b.axes[j]);
            ar[i][j] = std::abs(r[i][j]) + eps;
        }
    const Vector3 d = b.center - a.center;
    const Vector3 t{glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
    const Vector3 &ea = a.half, &eb = b.half;
    for (int i = 0; i < 3; ++i)
        if (std::abs(t[i]) > ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2]) return false;
    for (int j = 0; j < 3; ++j)
        if (std::abs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) >
            ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j] + eb[j])
            return false;
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
            const float rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
            if (std::abs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

bool boxRoundOverlap(const Geometry& box, const Geometry& round) {
    const float r2 = round.radius * round.radius;
    if (round.shape == Geometry::Sphere) {
        // The closest point of the box to the sphere's centre.
        const Vector3 c = box.aligned ? round.center - box.center : glm::transpose(box.axes) * (round.center - box.center);
        const Vector3 out = glm::max(glm::abs(c) - box.half, Vector3(0));
        return glm::dot(out, out) <= r2;
    }
    const Segment s = segmentOf(round);
    const glm::mat3 toBox = glm::transpose(box.axes);
    const Vector3 p = toBox * (s.a - box.center);
    const Vector3 d = toBox * (s.b - s.a);
    return segmentBoxDistance2(p, d, box.half) <= r2;
}

// Whether two solids touch or overlap.
bool overlap(const Geometry& a, const Geometry& b) {
    const bool boxA = a.shape == Geometry::Box, boxB = b.shape == Geometry::Box;
    if (boxA && boxB) return (a.aligned && b.aligned) || boxesOverlap(a, b);  // aligned: the bounds said it
    if (boxA) return boxRoundOverlap(a, b);
    if (boxB) return boxRoundOverlap(b, a);
    const float reach = a.radius + b.radius;
    return segmentDistance2(segmentOf(a), segmentOf(b)) <= reach * reach;
}

// An object's local transform as it was when last looked at.
struct Local {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
inline Local localOf(const GameObject& o) { return {o.localPosition(), o.localRotation(), o.localScale()}; }
inline bool same(const Local& l, const GameObject& o) {
    return (diff(l.position, o.localPosition()) | diff(l.rotation, o.localRotation()) | diff(l.scale, o.localScale())) == 0;
}

// An ancestor of colliders' objects, shared by every body under it (the coins of a line, the
// lines of a piece), so that each step looks at it once, not once per body. `changed` is the sync
// pass in which its world placement last changed: its own local transform, its parent, or
// anything above.
struct Node {
    const GameObject* object = nullptr;
    const GameObject* parent = nullptr;  // object's parent when last looked at
    Node* up = nullptr;                  // the node of `parent`
    Local local;
    std::uint32_t refs = 0;  // bodies and nodes that point here
    std::uint64_t checked = 0;
    std::uint64_t changed = 0;
};

struct Body;

// What a step reads of a body to find out whether it moved: kept apart from the bodies, in one
// array, so that the pass over all of them runs through memory in order.
struct Tracked {
    const Collider* collider = nullptr;
    const GameObject* object = nullptr;  // the collider's object
    const GameObject* parent = nullptr;  // object's parent at the last sync
    Node* node = nullptr;                // the node of `parent`
    Body* body = nullptr;
    std::uint64_t synced = 0;  // the sync pass that last placed the body
    Kind kind = Kind::Box;
    Params params;
    Local local;
};

// A collider in the world: a Bullet collision object with what the world keeps of its collider.
struct Body : btCollisionObject {
    Collider* collider = nullptr;       // cleared when the collider leaves the world
    const GameObject* owner = nullptr;  // the collider's object
    std::uint64_t seq = 0;              // registration order
    std::uint32_t slot = 0;             // its entry in the tracked array
    Kind kind = Kind::Box;
    bool trigger = false;
    bool moved = false;  // placed or reshaped since the last overlap test
    Vector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};
    Geometry geometry;
    std::unique_ptr<btConvexShape> shape;
};

bool boundsOverlap(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB) {
    return minA.x <= maxB.x && minB.x <= maxA.x && minA.y <= maxB.y && minB.y <= maxA.y && minA.z <= maxB.z &&
           minB.z <= maxA.z;
}
bool boundsOverlap(const Body& a, const Body& b) { return boundsOverlap(a.aabbMin, a.aabbMax, b.aabbMin, b.aabbMax); }

// Every object in the world is a body.
const Body& bodyOf(const btCollisionObject* o) { return *static_cast<const Body*>(o); }
bool isSolid(const btBroadphaseProxy* p) { return p->m_collisionFilterGroup & kSolidGroup; }

const Body& bodyOf(const btBroadphaseProxy* p) { return bodyOf(static_cast<const btCollisionObject*>(p->m_clientObject)); }

// Closest solid along a ray from outside it (unit direction, distance up to `best`), with the
// surface normal there.
bool rayCast(const Geometry& g, const Vector3& origin, const Vector3& dir, float& best, Vector3& normal) {
    const glm::mat3 toLocal = glm::transpose(g.axes);
    const Vector3 o = toLocal * (origin - g.center), d = toLocal * dir;
    if (g.shape == Geometry::Box) {
        // Slabs: the ray is inside all three between the last entry and the first exit.
        float enter = 0, exit = best;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            if (d[i] == 0) {
                if (std::abs(o[i]) > g.half[i]) return false;
                continue;
            }
            float t0 = (-g.half[i] - o[i]) / d[i], t1 = (g.half[i] - o[i]) / d[i];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) {
                enter = t0;
                axis = i;
            }
            exit = std::min(exit, t1);
            if (enter > exit) return false;
        }
        if (axis < 0) return false;  // the origin is inside
        best = enter;
        normal = g.axes[axis] * (d[axis] > 0 ? -1.0f : 1.0f);
        return true;
    }
    // A sphere around the closest point of the segment: try the straight part, then the caps.
    const float r2 = g.radius * g.radius;
    auto sphere = [&](const Vector3& c, float& t) {
        const Vector3 m = o - c;
        const float b = glm::dot(m, d), q = glm::dot(m, m) - r2, disc = b * b - q;
        if (q < 0 || b > 0 || disc < 0) return false;
        t = -b - std::sqrt(disc);
        return true;
    };
    float t = std::numeric_limits<float>::max();
    bool found = false;
    const float h = g.halfHeight;
    const float a = d.x * d.x + d.z * d.z;
    if (h > 0 && a > 1e-12f) {
        const float b = o.x * d.x + o.z * d.z, q = o.x * o.x + o.z * o.z - r2, disc = b * b - a * q;
        if (disc >= 0 && q > 0 && b < 0) {
            const float tc = (-b - std::sqrt(disc)) / a;
            if (std::abs(o.y + d.y * tc) <= h) {
                t = tc;
                found = true;
            }
        }
    }
    if (!found) {
        float tc;
        for (float y : {-h, h})
            if (sphere({0, y, 0}, tc) && tc < t) {
                t = tc;
                found = true;
            }
    }
    if (!found || t > best) return false;
    best = t;
    const Vector3 p = o + d * t;
    normal = g.axes * ((p - Vector3(0, std::clamp(p.y, -h, h), 0)) / g.radius);
    return true;
}

// Closest solid along a ray, skipping solids that hold the ray's origin.
struct ProbeCallback : btBroadphaseRayCallback {
    ProbeCallback(const Vector3& origin, const Vector3& dir, float reach) : origin(origin), dir(dir), best(reach) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = reach;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!isSolid(proxy)) return true;
        const Body& b = bodyOf(proxy);
        if (!contains(b.geometry, origin) && rayCast(b.geometry, origin, dir, best, normal)) hit = &b;
        return true;
    }
    Vector3 origin, dir;
    float best;
    Vector3 normal{0, 0, 0};
    const Body* hit = nullptr;
};

// The solids near the mover other than itself, by their exact bounds.
struct NearbyCallback : btBroadphaseAabbCallback {
    NearbyCallback(const btCollisionObject* self, const Vector3& min, const Vector3& max, std::vector<const Body*>& out)
        : self(self), min(min), max(max), out(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        if (!isSolid(proxy) || proxy->m_clientObject == self) return true;
        const Body& b = bodyOf(proxy);
        if (boundsOverlap(min, max, b.aabbMin, b.aabbMax)) out.push_back(&b);
        return true;
    }
    const btCollisionObject* self;
    Vector3 min, max;
    std::vector<const Body*>& out;
};

// Closest solid that blocks a swept mover: surfaces it moves along or away from do not.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btVector3& dir)
        : ClosestConvexResultCallback(from, to), dir(dir) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitNormalLocal.dot(dir) >= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    btVector3 dir;
};

// The deepest contact of a probe with a solid, as a push out of it.
struct DeepestContact : btCollisionWorld::ContactResultCallback {
    explicit DeepestContact(const btCollisionObject* probe) : probe(probe) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() < depth) {
            depth = cp.getDistance();
            // The normal on B points from B towards A.
            push = a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
    const btCollisionObject* probe;
    btScalar depth = 0;
    btVector3 push{0, 0, 0};
};

// An overlapping pair, lower registration first.
struct Contact {
    std::uint64_t lo, hi;
    Body* a;
    Body* b;
};
using PairKey = std::pair<std::uint64_t, std::uint64_t>;

struct SweepHit {
    btScalar distance = 0;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

// What a slide ran into.
struct SlideInfo {
    bool grounded = false;  // a surface that carries the mover
    bool blocked = false;   // a steep surface, at the height of its first contact
    btScalar blockHeight = 0;
};

// Bullet's pools of contact manifolds and pair algorithms are made whole and threaded through at
// the start, 4096 of each by default (over 4 MB touched per world). Our pair tests hold a handful
// at a time; past the pool Bullet takes more from the heap, so a small pool changes no result.
btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{smallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    btCollisionObject probe;  // the mover's shape at trial positions, outside the world

    std::vector<std::unique_ptr<Body>> bodies;  // in registration order
    std::vector<Tracked> tracked;               // one per body, in any order
    std::deque<Node> nodes;                     // stays in place as it grows
    std::vector<Node*> freeNodes;
    std::unordered_map<const GameObject*, Node*> nodeOf;
    std::uint64_t pass = 1;                      // sync passes so far
    std::vector<std::unique_ptr<Body>> retired;  // left during trigger callbacks, freed after them
    std::vector<Body*> moved;                    // bodies with `moved` set
    std::vector<PairKey> overlaps;               // pairs overlapping at the last step, sorted
    std::vector<Contact> contacts;               // this step's pairs (kept to reuse the storage)
    std::vector<Contact> entering;
    std::vector<const Body*> nearby;  // solids within reach of the Move under way
    std::uint64_t nextSeq = 1;
    bool delivering = false;

    Impl() {
        // A moving proxy's tree leaf is stretched ahead of it by a quarter of its size, so that the
        // volumes travelling with the player rebuild their leaf and pairs every few steps, not at
        // every one. Pairs that only the stretch makes are dropped by the exact bounds check.
        broadphase.m_prediction = 0.25f;
    }
    ~Impl() {
        for (auto& b : bodies) world.removeCollisionObject(&*b);
    }

    static int groupOf(const Body& b) { return b.trigger ? kTriggerGroup : kSolidGroup; }
    static int maskOf(const Body& b) { return b.trigger ? kSolidGroup | kTriggerGroup : kTriggerGroup; }

    // ---- transform tracking ----

    Node* acquire(const GameObject* object) {
        if (!object) return nullptr;
        auto [it, fresh] = nodeOf.try_emplace(object, nullptr);
        if (!fresh) {
            ++it->second->refs;
            return it->second;
        }
        Node* n;
        if (freeNodes.empty()) {
            n = &nodes.emplace_back();
        } else {
            n = freeNodes.back();
            freeNodes.pop_back();
            *n = Node{};
        }
        it->second = n;
        n->object = object;
        n->parent = object->parent();
        n->local = localOf(*object);
        n->refs = 1;
        n->checked = n->changed = pass;
        n->up = acquire(n->parent);
        return n;
    }

    void release(Node* n) {
        while (n && --n->refs == 0) {
            Node* up = n->up;
            nodeOf.erase(n->object);
            freeNodes.push_back(n);
            n = up;
        }
    }

    // The pass in which the node's world placement last changed, looked at once per pass. The
    // node's object is alive here: a live child of it led here.
    std::uint64_t refresh(Node& n) {
        if (n.checked == pass) return n.changed;
        n.checked = pass;
        const GameObject* parent = n.object->parent();
        if (parent != n.parent) {
            Node* old = n.up;
            n.parent = parent;
            n.up = acquire(parent);
            release(old);
            n.changed = pass;
        }
        if (!same(n.local, *n.object)) {
            n.local = localOf(*n.object);
            n.changed = pass;
        }
        if (n.up) n.changed = std::max(n.changed, refresh(*n.up));
        return n.changed;
    }

    // Whether the body's placement may differ from its last sync; brings its own records up to date.
    bool placementChanged(Tracked& t, const Params& p) {
        bool changed = t.synced == 0 || !same(p, t.params);
        const GameObject* parent = t.object->parent();
        if (parent != t.parent) {
            Node* old = t.node;
            t.parent = parent;
            t.node = acquire(parent);
            release(old);
            changed = true;
        }
        if (!same(t.local, *t.object)) {
            t.local = localOf(*t.object);
            changed = true;
        }
        if (t.node && refresh(*t.node) > t.synced) changed = true;
        return changed;
    }

    // Brings a body to its collider's current placement and values; false when nothing changed.
    bool sync(Tracked& t) {
        const Params p = paramsOf(*t.collider, t.kind);
        if (!placementChanged(t, p)) return false;
        t.params = p;
        t.synced = pass;
        const Pose pose = worldPose(*t.object);
        if (!finite(pose.position) || !finite(pose.rotation) || !finite(pose.scale) || !finite(p.center) || !finite(p.dims))
            return false;  // keeps its last good placement
        Body& b = *t.body;
        const bool regroup = b.shape && p.trigger != b.trigger;
        b.trigger = p.trigger;
        place(b, geometryOf(b.kind, p, pose));
        if (regroup) {
            world.removeCollisionObject(&b);
            world.addCollisionObject(&b, groupOf(b), maskOf(b));
            updateBounds(b);
        }
        return true;
    }
    // One body outside a step (the mover): a pass of its own.
    bool sync(Body& b) {
        ++pass;
        return sync(tracked[b.slot]);
    }

    void syncAll() {
        ++pass;
        for (Tracked& t : tracked) sync(t);
    }

    void place(Body& b, const Geometry& g) {
        if (!b.shape || !sameShape(g, b.geometry)) {
            auto shape = makeShape(g);
            b.setCollisionShape(shape.get());
            b.shape = std::move(shape);
        }
        b.geometry = g;
        const Quaternion& q = g.rotation;
        b.setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), toBt(g.center)));
        if (b.getBroadphaseHandle()) updateBounds(b);
        if (!b.moved) {
            b.moved = true;
            moved.push_back(&b);
        }
    }

    void updateBounds(Body& b) {
        btVector3 min, max;
        b.shape->getAabb(b.getWorldTransform(), min, max);
        b.aabbMin = fromBt(min);
        b.aabbMax = fromBt(max);
        broadphase.setAabb(b.getBroadphaseHandle(), min, max, &dispatcher);
    }

    void collectContacts() {
        contacts.clear();
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const Body* a = &bodyOf(pairs[i].m_pProxy0);
            const Body* b = &bodyOf(pairs[i].m_pProxy1);
            if (a->seq > b->seq) std::swap(a, b);
            // The pair cache drops pairs whose bounds parted over a few steps; check them here. Two
            // colliders of one object do not meet.
            if (!boundsOverlap(*a, *b) || a->owner == b->owner) continue;
            // Two bodies that stayed put overlap as they did at the last step.
            const bool overlapping = a->moved || b->moved
                                         ? overlap(a->geometry, b->geometry)
                                         : std::binary_search(overlaps.begin(), overlaps.end(), PairKey{a->seq, b->seq});
            if (overlapping) contacts.push_back({a->seq, b->seq, const_cast<Body*>(a), const_cast<Body*>(b)});
        }
        std::sort(contacts.begin(), contacts.end(),
                  [](const Contact& x, const Contact& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
        for (Body* b : moved) b->moved = false;
        moved.clear();

        // Pairs that were not overlapping at the last step enter now; both lists are sorted.
        entering.clear();
        auto last = overlaps.begin();
        for (const Contact& c : contacts) {
            const PairKey key{c.lo, c.hi};
            while (last != overlaps.end() && *last < key) ++last;
            if (last == overlaps.end() || *last != key) entering.push_back(c);
        }
        overlaps.resize(contacts.size());
        for (size_t i = 0; i < contacts.size(); ++i) overlaps[i] = {contacts[i].lo, contacts[i].hi};
    }

    static bool stillLive(const Body& a, const Body& b) {
        return a.collider && b.collider && !a.collider->gameObject().destroyPending() &&
               !b.collider->gameObject().destroyPending();
    }

    // Calls the trigger callback on every live component of `to`'s object, with `from`'s collider.
    static void send(const Body& to, const Body& from, bool enter) {
        GameObject& go = to.collider->gameObject();
        for (size_t i = 0; i < go.components().size(); ++i) {
            if (!stillLive(to, from)) return;
            Component& c = *go.components()[i];
            if (!c.isLive()) continue;
            if (enter) ComponentAccess::triggerEnter(c, *from.collider);
            else ComponentAccess::triggerStay(c, *from.collider);
        }
    }

    static void deliver(const std::vector<Contact>& list, bool enter) {
        for (const Contact& c : list) {
            if (!stillLive(*c.a, *c.b)) continue;
            send(*c.a, *c.b, enter);
            if (stillLive(*c.a, *c.b)) send(*c.b, *c.a, enter);
        }
    }

    // ---- the mover ----

    // Half extents of the mover's upright capsule.
    static Vector3 extentOf(const Body& m) {
        return {m.geometry.radius, m.geometry.halfHeight + m.geometry.radius, m.geometry.radius};
    }

    // The solids a Move can reach: one broadphase query, then every sweep and push of the Move
    // looks only at these.
    void gatherNearby(const Body& m, const btVector3& pos, btScalar reach) {
        nearby.clear();
        const Vector3 at = fromBt(pos), ext = extentOf(m) + Vector3(reach);
        NearbyCallback cb(&m, at - ext, at + ext, nearby);
        broadphase.aabbTest(toBt(at - ext), toBt(at + ext), cb);
    }

    bool sweep(const Body& m, const btVector3& from, const btVector3& dir, btScalar length, SweepHit& hit) {
        const btVector3 to = from + dir * length;
        const Vector3 ext = extentOf(m), a = fromBt(from), b = fromBt(to);
        const Vector3 min = glm::min(a, b) - ext, max = glm::max(a, b) + ext;
        const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
        SweepCallback cb(from, to, dir);
        for (const Body* c : nearby)
            if (boundsOverlap(min, max, c->aabbMin, c->aabbMax))
                btCollisionWorld::objectQuerySingle(m.shape.get(), fromT, toT, const_cast<Body*>(c), c->getCollisionShape(),
                                                    c->getWorldTransform(), cb, 0);
        if (!cb.hasHit()) return false;
        hit.distance = cb.m_closestHitFraction * length;
        hit.normal = cb.m_hitNormalWorld.normalized();
        hit.point = cb.m_hitPointWorld;
        return true;
    }

    // Collide and slide: moves by `motion`, keeping kSkin off what it meets and sliding along it.
    // With stopOnGround the slide ends on the first surface that carries the mover; with
    // flattenSteep a surface too steep to stand on is slid along as an upright wall, so the rounded
    // bottom does not climb what the step offset does not allow.
    btVector3 slide(const Body& m, btVector3 pos, btVector3 motion, bool stopOnGround, bool flattenSteep, SlideInfo& info) {
        std::array<btVector3, kSlideIterations> planes;
        int planeCount = 0;
        for (int i = 0; i < kSlideIterations; ++i) {
            const btScalar len = motion.length();
            if (len < kMinMove) break;
            const btVector3 dir = motion / len;
            SweepHit h;
            if (!sweep(m, pos, dir, len + kSkin, h)) {
                pos += motion;
                break;
            }
            // Stop short so that the gap to the surface, measured along its normal, is kSkin.
            const btScalar facing = std::max(-h.normal.dot(dir), btScalar(0.1));
            const btScalar travel = btClamped(h.distance - kSkin / facing, btScalar(0), len);
            pos += dir * travel;
            if (h.normal.y() >= kGroundNormalY) {
                info.grounded = true;
                if (stopOnGround) break;
            } else if (h.normal.y() > -kGroundNormalY && !info.blocked) {
                info.blocked = true;
                info.blockHeight = h.point.y();
            }
            btVector3 n = h.normal;
            if (flattenSteep && std::abs(n.y()) < kGroundNormalY) {
                n.setY(0);
                n.normalize();
            }
            btVector3 left = dir * (len - travel);
            left -= n * left.dot(n);
            // Along a crease when the slide would run back into an earlier surface.
            for (int j = 0; j < planeCount; ++j) {
                if (left.dot(planes[j]) >= 0) continue;
                btVector3 crease = planes[j].cross(n);
                if (crease.length2() < 1e-8f) {
                    left.setZero();
                    break;
                }
                crease.normalize();
                left = crease * left.dot(crease);
            }
            planes[planeCount++] = n;
            motion = left;
        }
        return pos;
    }

    // Moves down by `depth`, looking kSkin further for ground; slides off what is too steep.
    btVector3 descend(const Body& m, btVector3 pos, btScalar depth, bool& grounded) {
        const btVector3 down(0, -1, 0);
        SweepHit h;
        if (!sweep(m, pos, down, depth + kSkin, h)) return pos + down * depth;
        const btScalar facing = std::max(h.normal.y(), btScalar(0.1));
        const btScalar travel = btClamped(h.distance - kSkin / facing, btScalar(0), depth);
        pos += down * travel;
        if (h.normal.y() >= kGroundNormalY) {
            grounded = true;
            return pos;
        }
        btVector3 left = down * (depth - travel);
        left -= h.normal * left.dot(h.normal);
        SlideInfo info;
        pos = slide(m, pos, left, true, false, info);
        grounded = grounded || info.grounded;
        return pos;
    }

    // Pushes the mover out of solids it starts in (a teleport, or a capsule that grew).
    btVector3 depenetrate(const Body& m, btVector3 pos, bool& grounded) {
        probe.setCollisionShape(m.shape.get());
        for (int i = 0; i < kDepenetrationIterations; ++i) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
            const Vector3 at = fromBt(pos), ext = extentOf(m);
            DeepestContact cb(&probe);
            for (const Body* c : nearby)
                if (boundsOverlap(at - ext, at + ext, c->aabbMin, c->aabbMax))
                    world.contactPairTest(&probe, const_cast<Body*>(c), cb);
            if (cb.depth > -kPenetrationSlop) break;
            pos += cb.push * (kSkin - cb.depth);
            if (cb.push.y() >= kGroundNormalY) grounded = true;
        }
        return pos;
    }

    // Lift, move, drop: the horizontal move made stepOffset higher, if it lands on ground.
    bool stepUp(const Body& m, const btVector3& from, const btVector3& horizontal, btScalar stepOffset, btVector3& out) {
        SlideInfo info;
        const btVector3 raised = slide(m, from, btVector3(0, stepOffset, 0), false, false, info);
        const btScalar lifted = raised.y() - from.y();
        if (lifted < kMinMove) return false;
        const btVector3 moved = slide(m, raised, horizontal, false, true, info);
        SweepHit h;
        if (!sweep(m, moved, btVector3(0, -1, 0), lifted + kSkin, h) || h.normal.y() < kGroundNormalY) return false;
        out = moved - btVector3(0, btClamped(h.distance - kSkin, btScalar(0), lifted), 0);
        return true;
    }

    void move(Body& m, const CharacterController& cc, const Vector3& motion, bool& grounded) {
        const bool wasGrounded = grounded;
        grounded = false;
        if (!finite(motion)) return;
        sync(m);
        const btVector3 start = m.getWorldTransform().getOrigin();
        const btScalar stepOffset = std::clamp(cc.stepOffset, 0.0f, 2 * (m.geometry.halfHeight + m.geometry.radius));
        const btScalar reach = glm::length(motion) + stepOffset + 3 * kSkin;
        gatherNearby(m, start, reach);
        btVector3 pos = depenetrate(m, start, grounded);
        if (pos != start) gatherNearby(m, pos, reach);

        // Up, then along the ground, then down (which also finds the ground under the mover).
        const btScalar up = std::max(motion.y, 0.0f);
        const btVector3 horizontal(motion.x, 0, motion.z);
        SlideInfo info;
        if (up > 0) pos = slide(m, pos, btVector3(0, up, 0), false, false, info);
        if (horizontal.length2() > kMinMove * kMinMove) {
            SlideInfo side;
            btVector3 flat = slide(m, pos, horizontal, false, true, side);
            const btScalar bottom = pos.y() - m.geometry.halfHeight - m.geometry.radius;
            btVector3 stepped;
            if (side.blocked && wasGrounded && up == 0 && stepOffset > 0 && side.blockHeight - bottom <= stepOffset &&
                stepUp(m, pos, horizontal, stepOffset, stepped) &&
                (stepped - pos).dot(horizontal) > (flat - pos).dot(horizontal) + kMinMove) {
                flat = stepped;
                grounded = true;
            }
            pos = flat;
        }
        if (up == 0) pos = descend(m, pos, -motion.y, grounded);

        GameObject& go = m.collider->gameObject();
        go.setPosition(go.position() + fromBt(pos - start));
        sync(m);
    }
};

// ---- colliders ----

PhysicsWorld* (*PhysicsWorld::ofScene)(const Scene&) = nullptr;
PhysicsWorld* (*PhysicsWorld::running)() = nullptr;

static PhysicsWorld* worldOf(const Scene& scene) { return PhysicsWorld::ofScene ? PhysicsWorld::ofScene(scene) : nullptr; }

void Collider::OnEnable() {
    if (PhysicsWorld* w = worldOf(scene())) w->add(*this);
}
void Collider::OnDisable() {
    if (PhysicsWorld* w = worldOf(scene())) w->remove(*this);
}

Collider::Bounds BoxCollider::bounds() const { return boundsOf(*this, Kind::Box); }
Collider::Bounds SphereCollider::bounds() const { return boundsOf(*this, Kind::Sphere); }
Collider::Bounds CapsuleCollider::bounds() const { return boundsOf(*this, Kind::Capsule); }
Collider::Bounds CharacterController::bounds() const { return boundsOf(*this, Kind::Mover); }

void CharacterController::Move(const Vector3& motion) {
    if (PhysicsWorld* w = worldOf(scene())) w->move(*this, motion, grounded_);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) {
    PhysicsWorld* w = PhysicsWorld::running ? PhysicsWorld::running() : nullptr;
    return w && w->raycast(origin, direction, hit, maxDistance);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::add(Collider& c) {
    const std::optional<Kind> kind = kindOf(c);
    if (c.physicsHandle || !kind) return;
    Impl& w = *impl_;
    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.collider = &c;
    b.owner = &c.gameObject();
    b.seq = w.nextSeq++;
    b.kind = *kind;
    b.trigger = paramsOf(c, b.kind).trigger;
    b.slot = std::uint32_t(w.tracked.size());
    Tracked t;
    t.collider = &c;
    t.object = &c.gameObject();
    t.body = &b;
    t.kind = b.kind;
    w.tracked.push_back(t);
    if (!w.sync(b)) w.place(b, geometryOf(b.kind, w.tracked[b.slot].params, Pose{{0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}}));
    w.world.addCollisionObject(&b, Impl::groupOf(b), Impl::maskOf(b));
    w.updateBounds(b);
    c.physicsHandle = &b;
    w.bodies.push_back(std::move(body));
}

void PhysicsWorld::remove(Collider& c) {
    if (!c.physicsHandle) return;
    Impl& w = *impl_;
    Body* b = static_cast<Body*>(c.physicsHandle);
    c.physicsHandle = nullptr;
    b->collider = nullptr;
    w.world.removeCollisionObject(&*b);
    if (b->moved) std::erase(w.moved, b);
    // Out of the tracked array: the last entry takes its place.
    w.release(w.tracked[b->slot].node);
    if (b->slot + 1 != w.tracked.size()) {
        w.tracked[b->slot] = w.tracked.back();
        w.tracked[b->slot].body->slot = b->slot;
    }
    w.tracked.pop_back();
    // Registration order is kept by sequence numbers: binary search, then erase in place.
    auto it = std::lower_bound(w.bodies.begin(), w.bodies.end(), b->seq,
                               [](const std::unique_ptr<Body>& x, std::uint64_t seq) { return x->seq < seq; });
    if (it == w.bodies.end() || it->get() != b) return;
    if (w.delivering) w.retired.push_back(std::move(*it));
    w.bodies.erase(it);
}

void PhysicsWorld::step() {
    Impl& w = *impl_;
    w.syncAll();
    w.broadphase.calculateOverlappingPairs(&w.dispatcher);
    w.collectContacts();

    // Callbacks may hide, destroy or spawn: bodies that leave meanwhile stay allocated until the
    // end, and the lists delivered are this step's own.
    std::vector<Contact> contacts, entering;
    contacts.swap(w.contacts);
    entering.swap(w.entering);
    w.delivering = true;
    Impl::deliver(entering, true);
    Impl::deliver(contacts, false);
    w.delivering = false;
    w.retired.clear();
    contacts.swap(w.contacts);
    entering.swap(w.entering);
}

bool PhysicsWorld::raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance) {
    if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || maxDistance <= 0) return false;
    const float len = glm::length(direction);
    if (!(len > 1e-8f)) return false;
    const Vector3 dir = direction / len;
    const float reach = std::min(maxDistance, kMaxRayLength);
    ProbeCallback cb(origin, dir, reach);
    impl_->broadphase.rayTest(toBt(origin), toBt(origin + dir * reach), cb);
    if (!cb.hit) return false;
    hit.collider = cb.hit->collider;
    hit.gameObject = &cb.hit->collider->gameObject();
    hit.point = origin + dir * cb.best;
    hit.normal = cb.normal;
    hit.distance = cb.best;
    return true;
}

void PhysicsWorld::move(CharacterController& mover, const Vector3& motion, bool& grounded) {
    if (!mover.physicsHandle) {
        grounded = false;
        return;
    }
    impl_->move(*static_cast<Body*>(mover.physicsHandle), mover, motion, grounded);
}

size_t PhysicsWorld::colliderCount() const { return impl_->bodies.size(); }
