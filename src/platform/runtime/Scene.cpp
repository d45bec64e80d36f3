/*
 * Carries game objects and their components from creation through waking, starting and frame
 * callbacks to destruction, and runs the coroutines and timed calls they own. New components
 * gather in a waiting list; flushing it wakes and enables them, and a later start pass adds them
 * to the list the frame phases walk. Destruction is queued and takes effect in endOfFrame, except
 * in unloadAll, which destroys at once. Routines, delayed calls and delayed destroys hold a weak
 * life token beside their raw pointer, so an entry that outlives its target is dropped without
 * touching it.
 */
#include "platform/runtime/Scene.h"

#include "platform/runtime/SceneManager.h"
#include "platform/runtime/Time.h"

#include <algorithm>

namespace routine_detail {
long long currentFrame() { return Time::frameCount; }
double currentTime() { return Time::time; }
}  // namespace routine_detail

// A null operation counts as done, so the wait ends in the next frame instead of dereferencing it.
WaitUntil waitFor(std::shared_ptr<AsyncOperation> op) {
    return waitUntil([op = std::move(op)] { return !op || op->isDone; });
}

Scene::Scene(Engine* engine) : engine_(engine) {}

Scene::~Scene() {
    // Coroutine frames go first, so the destructors of a routine's locals run while the objects
    // still exist.
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    // Objects go without callbacks: the process or test is tearing down.
    for (auto& o : objects_) {
        for (auto& c : o->components_) c->expire();
        o->expire();
    }
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& obj = *objects_.back();
    if (parent) obj.setParent(parent, false);
    return obj;
}

GameObject& Scene::spawn(const Template& tmpl, const Vector3& position, const Quaternion& rotation) {
    beginBuild();
    GameObject& root = tmpl(*this);
    // Placement comes before endBuild so that, in an outermost spawn, Awake already sees the final
    // position and rotation.
    root.setPosition(position);
    root.setRotation(rotation);
    endBuild();
    return root;
}

GameObject& Scene::spawn(const Template& tmpl) {
    beginBuild();
    GameObject& root = tmpl(*this);
    endBuild();
    return root;
}

void Scene::endBuild() {
    // Only the outermost scope wakes anything: a spawn inside a builder takes the count from 2 to
    // 1 and leaves its components waiting for the builder's own endBuild.
    if (--building_ == 0) flushCreated();
}

void Scene::registerComponent(Component& c) {
    // The rising number lets runStarts keep started_ in the order of addition, even for components
    // that start late.
    c.order_ = ++added_;
    components_.push_back(&c);
    created_.push_back(&c);
}

void Scene::flushCreated() {
    while (!created_.empty()) {
        std::vector<Component*> batch;
        // Awake and OnEnable may create more components; these land in the emptied created_ and
        // are taken by the next turn of the loop, leaving the batch being walked untouched.
        batch.swap(created_);
        for (auto* c : batch) {
            if (!c->alive()) continue;
            // The whole batch is marked before any Awake runs, so a callback that activates
            // another member of the batch can make it live straight away.
            c->constructed_ = true;
        }
        for (auto* c : batch)
            if (c->alive()) componentBecameLive(*c);
    }
}

void Scene::componentBecameLive(Component& c) {
    if (!c.constructed_ || c.live_ || !c.enabled_ || !c.alive()) return;
    GameObject& o = c.gameObject();
    if (o.destroyPending_ || !o.activeInHierarchy()) return;
    // Set before the callbacks, so a nested call for the same component returns at the guard above
    // and does not enable it twice.
    c.live_ = true;
    if (!c.started_) startsPending_ = true;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (!c.live_) return;  // Awake hid its own object
    }
    c.OnEnable();
}

void Scene::componentBecameDead(Component& c) {
    // A component that never became live gets no OnDisable, which keeps enable and disable calls
    // paired.
    if (!c.live_) return;
    c.live_ = false;
    c.OnDisable();
    stopRoutines(c);
}

void Scene::destroy(GameObject* obj, float delay) {
    if (!obj || !obj->alive() || obj->destroyPending_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({obj, obj->lifeToken(), Time::time + delay});
        return;
    }
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj);
}

void Scene::keepOnLoad(GameObject& obj) {
    GameObject* root = &obj;
    while (root->parent_) root = root->parent_;
    // The mark goes on the topmost ancestor because unloadAll tests only roots; the whole tree is
    // therefore kept.
    root->persistent_ = true;
}

GameObject* Scene::findWithTag(const std::string& tag) const {
    for (const auto& o : objects_)
        if (o->tag_ == tag && o->alive() && !o->destroyPending_ && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Scene::findByName(const std::string& name) const {
    for (const auto& o : objects_)
        if (o->name_ == name && o->alive() && !o->destroyPending_ && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void Scene::runStarts() {
    flushCreated();
    // Only a component that has become live since the last pass began can be waiting to start.
    if (startsPending_) {
        startsPending_ = false;
        // The size is read afresh each turn, since a Start that spawns can lengthen components_;
        // what it made live is then started in this same pass.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (c->live_ && !c->started_) {
                c->started_ = true;
                // Finds the place by order of addition: with 1, 2 and 5 already started, a
                // component numbered 3 goes in before 5.
                const auto at = std::upper_bound(started_.begin(), started_.end(), c,
                                                 [](const Component* a, const Component* b) {
                                                     return a->order_ < b->order_;
                                                 });
                started_.insert(at, c);
                c->Start();
            }
        }
    }
    flushCreated();
}

// The per-frame phases call the live ones among the started components, in the order they were
// added; starts happen only in runStarts, so the list stands still while a phase runs.
void Scene::runFixedUpdate() {
    const size_t n = started_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = started_[i]; c->live_) c->FixedUpdate();
}

void Scene::runUpdate() {
    const size_t n = started_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = started_[i]; c->live_) c->Update();
    flushCreated();
}

void Scene::runApplicationPause(bool paused) {
    const size_t n = started_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = started_[i]; c->live_) c->OnApplicationPause(paused);
    flushCreated();
}

void Scene::runLateUpdate() {
    const size_t n = started_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = started_[i]; c->live_) c->LateUpdate();
    flushCreated();
}

// ---- routines and delayed calls ----

void Scene::startRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    routines_.push_back({&owner, owner.lifeToken(), h});
    // The body may start further routines and so append to routines_; the deque keeps this
    // reference valid meanwhile.
    resumeRoutine(routines_.back());
}

void Scene::resumeRoutine(RoutineEntry& e) {
    // While this is set, stopRoutines only marks the entry, as a coroutine must not be destroyed
    // while it executes; the handle is destroyed below once it has suspended. The depth count
    // likewise holds off erasing entries.
    e.running = true;
    ++routineDepth_;
    e.handle.resume();
    --routineDepth_;
    e.running = false;
    if (e.handle.done()) e.stopped = true;
    if (e.stopped && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void Scene::stopRoutines(Component& owner) {
    for (auto& e : routines_) {
        if (e.owner != &owner || e.stopped) continue;
        e.stopped = true;
        if (!e.running && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

size_t Scene::routineCount() const {
    size_t n = 0;
    for (const auto& e : routines_)
        if (!e.stopped) ++n;
    return n;
}

void Scene::invoke(Component& owner, std::function<void()> fn, float delay) {
    delayedCalls_.push_back({&owner, owner.lifeToken(), Time::time + delay, std::move(fn)});
}

void Scene::shiftClock(double seconds) {
    // With the clock going from 100 back to 0, a routine due at 103 becomes due at 3 and still has
    // its 3 seconds left. Frame and predicate waits don't depend on the time and stay as they are.
    for (RoutineEntry& e : routines_)
        if (e.handle && !e.stopped && e.handle.promise().wait == Routine::Wait::Seconds)
            e.handle.promise().resumeAt -= seconds;
    for (DelayedCall& c : delayedCalls_) c.at -= seconds;
    for (DelayedDestroy& d : delayedDestroys_) d.at -= seconds;
}

void Scene::runRoutines() {
    const long long frame = Time::frameCount;
    const double now = Time::time + 1e-9;
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next pass.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.stopped || e.running) continue;
        if (e.ownerLife.expired()) {
            e.stopped = true;
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.wait) {
        case Routine::Wait::None: ready = true; break;
        case Routine::Wait::Frame: ready = frame > p.afterFrame; break;
        // The frame test makes even a wait of 0 seconds last until a later frame: one begun in
        // frame 7 resumes in frame 8 at the earliest.
        case Routine::Wait::Seconds: ready = frame > p.afterFrame && now >= p.resumeAt; break;
        case Routine::Wait::Until: ready = frame > p.afterFrame && (!p.until || p.until()); break;
        }
        if (!ready) continue;
        // Cleared before resuming, because the next co_await inside the body writes its own wait
        // into the same promise.
        p.wait = Routine::Wait::None;
        p.until = nullptr;
        resumeRoutine(e);
    }
    if (routineDepth_ == 0) std::erase_if(routines_, [](const RoutineEntry& e) { return e.stopped; });

    // Delayed calls, in the order they were made.
    const size_t m = delayedCalls_.size();
    // Due calls are moved out before any runs, since one may call invoke and reallocate
    // delayedCalls_. A call added that way waits for the next pass, even with no delay.
    std::vector<std::function<void()>> due;
    for (size_t i = 0; i < m; ++i) {
        DelayedCall& d = delayedCalls_[i];
        if (d.ownerLife.expired()) {
            d.fn = nullptr;
            continue;
        }
        if (now >= d.at) {
            due.push_back(std::move(d.fn));
            d.fn = nullptr;
        }
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return !d.fn; });
    for (auto& fn : due) fn();
    flushCreated();
}

// ---- destruction ----

void Scene::destroyNow(GameObject& obj) {
    if (!obj.alive()) return;
    obj.destroyPending_ = true;
    // A copy, because each child removes itself from obj.children_ as it is destroyed.
    const auto children = obj.children_;
    for (auto* ch : children) destroyNow(*ch);
    for (auto& c : obj.components_) {
        if (c->live_) {
            c->live_ = false;
            c->OnDisable();
        }
        if (c->awoken_) c->OnDestroy();
        // Needed for components that were not live too, and for routines begun in the callbacks
        // just above.
        stopRoutines(*c);
        c->expire();
    }
    if (obj.parent_) std::erase(obj.parent_->children_, &obj);
    obj.parent_ = nullptr;
    obj.children_.clear();
    obj.expire();
}

void Scene::endOfFrame() {
    const double now = Time::time + 1e-9;
    for (auto& d : delayedDestroys_)
        if (!d.life.expired() && now >= d.at) destroy(d.obj);
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) { return d.life.expired() || d.obj->destroyPending_; });

    if (destroyQueue_.empty()) return;
    std::vector<GameObject*> queue;
    // A destroy requested by a callback below goes into the fresh queue and waits for the next
    // endOfFrame.
    queue.swap(destroyQueue_);
    for (auto* o : queue) destroyNow(*o);
    // The raw pointer lists are purged before objects_, whose erasure frees the objects these
    // tests read through.
    std::erase_if(created_, [](Component* c) { return !c->alive(); });
    std::erase_if(components_, [](Component* c) { return !c->alive(); });
    std::erase_if(started_, [](Component* c) { return !c->alive(); });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->alive(); });
    if (routineDepth_ == 0) std::erase_if(routines_, [](const RoutineEntry& e) { return e.stopped; });
}

void Scene::unloadAll() {
    // Roots are collected first because callbacks in destroyNow may create objects and reallocate
    // objects_.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o->alive() && !o->parent_ && !o->persistent_) roots.push_back(o.get());
    for (auto* r : roots) destroyNow(*r);
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.life.expired(); });
    std::erase_if(destroyQueue_, [](GameObject* o) { return !o->alive(); });
    std::erase_if(created_, [](Component* c) { return !c->alive(); });
    std::erase_if(components_, [](Component* c) { return !c->alive(); });
    std::erase_if(started_, [](Component* c) { return !c->alive(); });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->alive(); });
    if (routineDepth_ == 0) std::erase_if(routines_, [](const RoutineEntry& e) { return e.stopped; });
}
