// src/platform/runtime/GameObject.h: scene objects with a transform, and the components they carry.
#pragma once

#include "platform/core/Math.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class Scene;
class GameObject;
class Collider;

// The base of everything attached to a scene object. Game classes override the callbacks they need.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Scene& scene() const;

    template <class T>
    T* get() const;

    // A disabled component receives no per-frame, after-update or physics-step callbacks.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isLive() const { return live_; }

    // Starts a routine owned by this component: it runs at once up to its first wait and then
    // resumes once per frame; it ends with the component.
    void startRoutine(Routine routine);
    void stopAllRoutines();
    // Calls `fn` once after `delay` seconds of scaled time, unless the component is gone by then.
    void invoke(std::function<void()> fn, float delay);

protected:
    friend class Scene;
    friend class GameObject;
    friend struct ComponentAccess;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The application went to the background (hidden, blurred, frozen, minimised: `paused`) or
    // came back, as the frame after the change begins, before its clock.
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool constructed_ = false;  // its build step has ended, so its callbacks may run
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;             // enabled and active in the hierarchy: OnEnable has run, OnDisable not since
    unsigned long long order_ = 0;  // when it was added to its scene: the order of its callbacks
};

// Calls a component's callbacks directly, as the frame loop or the physics world would (physics and
// tests use it).
struct ComponentAccess {
    static void triggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void triggerStay(Component& c, Collider& other) { c.OnTriggerStay(other); }
    static void update(Component& c) { c.Update(); }
    static void lateUpdate(Component& c) { c.LateUpdate(); }
    static void fixedUpdate(Component& c) { c.FixedUpdate(); }
};

// A scripted component; the game's behaviour classes derive from it.
class Behaviour : public Component {};

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    GameObject& withTag(std::string tag) {
        tag_ = std::move(tag);
        return *this;
    }
    bool compareTag(const char* tag) const { return tag_ == tag; }

    // Shown and hidden.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Hierarchy. setParent keeps the world placement unless told otherwise.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    void setParent(GameObject* parent, bool worldPositionStays = true);
    // The direct child with that name, or nothing.
    GameObject* child(const std::string& name) const;
    // A descendant at a path of names separated by "/", or nothing.
    GameObject* find(const std::string& path) const;

    // Transform. World values are computed through the parents.
    Vector3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vector3& p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void setLocalRotation(const Quaternion& q) { localRotation_ = q; }
    Vector3 localScale() const { return localScale_; }
    void setLocalScale(const Vector3& s) { localScale_ = s; }
    Vector3 localEulerAngles() const { return mathf::toEuler(localRotation_); }
    void setLocalEulerAngles(const Vector3& e) { localRotation_ = mathf::fromEuler(e); }

    Vector3 position() const;
    void setPosition(const Vector3& p);
    Quaternion rotation() const;
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return mathf::toEuler(rotation()); }
    void setEulerAngles(const Vector3& e) { setRotation(mathf::fromEuler(e)); }
    // Turns by Euler angles (degrees) about the object's own axes.
    void rotate(const Vector3& eulerDegrees) { localRotation_ = localRotation_ * mathf::fromEuler(eulerDegrees); }
    // Local space to world space.
    glm::mat4 localToWorld() const;
    Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // The first component of that type on this object or any descendant.
    template <class T>
    T* getInChildren() const {
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool destroyPending() const { return destroyPending_; }
    bool persistent() const { return persistent_; }

private:
    friend class Scene;
    friend class Component;
    void attach(std::unique_ptr<Component> c);
    void propagateActive(bool parentLive);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyPending_ = false;
    bool persistent_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
};

template <class T>
T* Component::get() const {
    return owner_->get<T>();
}
