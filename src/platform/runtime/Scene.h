// src/platform/runtime/Scene.h: the objects of the running game, their lifecycle, routines and delayed calls.
//
// The scene owns every object. Objects and components are created by builders and templates;
// their awake and enable callbacks run when the builder or spawn that made them has finished
// (so the builder can set their fields first), start runs on the first frame they are live.
// Destroying takes effect at the end of the frame.
#pragma once

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Routine.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Engine;

// A template builds a fresh object tree in a scene and returns its root.
using Template = std::function<GameObject&(Scene&)>;

class Scene {
public:
    explicit Scene(Engine* engine = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine* engine() const { return engine_; }

    // A new root object. Its components wake when the current build step ends (see flushCreated).
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // A copy of a template at a position and rotation, with its components awake.
    GameObject& spawn(const Template& tmpl, const Vector3& position, const Quaternion& rotation = {1, 0, 0, 0});
    GameObject& spawn(const Template& tmpl);

    // Destroys the object and its children at the end of this frame, or after `delay` seconds.
    void destroy(GameObject* obj, float delay = 0);
    // Keeps the object (a root) through scene loads.
    void keepOnLoad(GameObject& obj);

    // Lookups over live objects (active in the hierarchy, not being destroyed).
    GameObject* findWithTag(const std::string& tag) const;
    GameObject* findByName(const std::string& name) const;
    template <class T>
    T* findObjectOfType() const {
        for (auto* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && c->alive() && !c->gameObject().destroyPending()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (auto* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && c->gameObject().activeInHierarchy() && !c->gameObject().destroyPending())
                out.push_back(t);
        return out;
    }

    size_t objectCount() const { return objects_.size(); }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    const std::vector<Component*>& components() const { return components_; }

    // Frame phases, called by the frame loop in its fixed order.
    void flushCreated();  // awake and enable what builders and spawns made
    void runStarts();     // start of components live for the first time
    void runFixedUpdate();
    void runUpdate();
    void runRoutines();  // routines and delayed calls whose wait is over
    // The game clock is set back by `seconds` (a fresh run clock): what waits for a time (routines,
    // delayed calls and destroys of the objects kept across the load) waits as long as it had left.
    void shiftClock(double seconds);
    void runLateUpdate();
    void runApplicationPause(bool paused);  // to every started, live component
    void endOfFrame();                      // destroys take effect
    // Destroys every object that is not kept on load, at once.
    void unloadAll();

    // Called by components.
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(Component& owner);
    void invoke(Component& owner, std::function<void()> fn, float delay);
    size_t routineCount() const;

    // Scene builders run inside a build scope: what they create wakes when the outermost scope ends.
    void beginBuild() { ++building_; }
    void endBuild();

private:
    friend class GameObject;
    friend class Component;
    struct RoutineEntry {
        Component* owner;
        std::weak_ptr<void> ownerLife;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    struct DelayedCall {
        Component* owner;
        std::weak_ptr<void> ownerLife;
        double at;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        GameObject* obj;
        std::weak_ptr<void> life;
        double at;
    };

    void registerComponent(Component& c);
    void componentBecameLive(Component& c);
    void componentBecameDead(Component& c);
    void destroyNow(GameObject& obj);
    void resumeRoutine(RoutineEntry& e);

    Engine* engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // in the order they were added
    std::vector<Component*> started_;     // those that have started, in the same order: the ones the
                                          // per-frame phases call
    std::vector<Component*> created_;     // waiting for flushCreated
    unsigned long long added_ = 0;        // components added so far
    bool startsPending_ = false;          // a component has become live since the last start pass began
    std::vector<GameObject*> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::deque<RoutineEntry> routines_;  // a deque keeps entries in place while routines start routines
    int routineDepth_ = 0;
    std::vector<DelayedCall> delayedCalls_;
    int building_ = 0;  // nesting of spawns in progress
};
