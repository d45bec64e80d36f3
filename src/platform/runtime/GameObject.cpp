/*
 * Keeps the object tree and its transforms, and tells the scene when components start or stop
 * being live. Only local position, rotation and scale are stored; world values are worked out
 * through the parent chain on each call, so moving a parent moves its whole subtree with nothing
 * to refresh. Activity flows down the tree through propagateActive, while components pass their
 * routines and delayed calls to the scene through their owner.
 */
#include "platform/runtime/GameObject.h"

#include "platform/runtime/Scene.h"

#include <algorithm>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

// ---- Component ----

Component::~Component() = default;

Scene& Component::scene() const { return owner_->scene(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Until the build step has ended only the flag changes and the scene is not told.
    if (!constructed_) return;
    if (on) owner_->scene().componentBecameLive(*this);
    else owner_->scene().componentBecameDead(*this);
}

void Component::startRoutine(Routine routine) { owner_->scene().startRoutine(*this, std::move(routine)); }
void Component::stopAllRoutines() { owner_->scene().stopRoutines(*this); }
void Component::invoke(std::function<void()> fn, float delay) { owner_->scene().invoke(*this, std::move(fn), delay); }

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    propagateActive(parent_ ? parent_->activeInHierarchy() : true);
}

// Each object hands its own result down, so children need not walk back up to the root. A child
// switched off itself stays dead under a live parent.
void GameObject::propagateActive(bool parentLive) {
    const bool live = parentLive && active_;
    for (auto& c : components_) {
        if (!c->constructed_) continue;
        if (live) scene_->componentBecameLive(*c);
        else scene_->componentBecameDead(*c);
    }
    for (auto* ch : children_) ch->propagateActive(live);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set before registration because scene() on a component goes through it.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    scene_->registerComponent(ref);
}

static Vector3 chainScale(const GameObject* o) {
    Vector3 s{1, 1, 1};
    for (; o; o = o->parent()) s *= o->localScale();
    return s;
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    // Liveness and world placement must be read before the links change, since they depend on the
    // old parent.
    const bool wasLive = activeInHierarchy();
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = chainScale(this);
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        // No shear is ever used, so the scale divides out component by component.
        const Vector3 ps = chainScale(parent_);
        // A world scale of 2 under a parent scale of 4 gives a local scale of 0.5. On an axis
        // where the parent scale is 0 the world value is kept as it is.
        auto div = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // Moving between two live parents, or two dead ones, sends no callbacks.
    if (wasLive != activeInHierarchy()) propagateActive(parent_ ? parent_->activeInHierarchy() : true);
}

GameObject* GameObject::child(const std::string& name) const {
    for (auto* ch : children_)
        if (ch->name_ == name) return ch;
    return nullptr;
}

GameObject* GameObject::find(const std::string& path) const {
    // An empty path yields no parts and so returns this object itself. In "a//b" the middle part
    // is an empty name, which must match a child like any other.
    const GameObject* cur = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        cur = cur->child(part);
        if (!cur) return nullptr;
    }
    return const_cast<GameObject*>(cur);
}

glm::mat4 GameObject::localToWorld() const {
    // Read from the right: scale first, then rotation, then translation, and the parent's matrix
    // last.
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}

Vector3 GameObject::position() const {
    if (!parent_) return localPosition_;
    return Vector3(parent_->localToWorld() * glm::vec4(localPosition_, 1));
}

void GameObject::setPosition(const Vector3& p) {
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    // The inverse needs every scale above this object to be non-zero.
    localPosition_ = Vector3(glm::inverse(parent_->localToWorld()) * glm::vec4(p, 1));
}

Quaternion GameObject::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void GameObject::setRotation(const Quaternion& q) { localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * q : q; }
