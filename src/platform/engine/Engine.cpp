/*
 * Drives the game one frame at a time: step marks this engine as current, and runFrame takes the
 * clock, input, physics, updates and drawing through a fixed order. Scene loads are only noted
 * when asked for and take effect at the frame's end, except through loadSceneNow, which applies
 * them on the spot. The static facades at the bottom, and the hooks set in the constructor, reach
 * whichever engine is current when they are called.
 */
#include "platform/engine/Engine.h"

#include "platform/physics/Physics.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"
#include "platform/sound/Audio.h"
#include "platform/store/SettingsStore.h"

#include <algorithm>
#include <ctime>
#include <utility>

Engine* Engine::current = nullptr;

Engine::Engine() : physics_(std::make_unique<PhysicsWorld>()), audio_(std::make_unique<AudioOut>()) {
    current = this;
    // The rooms below find the facilities the running engine owns through these.
    PhysicsWorld::ofScene = [](const Scene& scene) { return scene.engine() ? &scene.engine()->physics() : nullptr; };
    PhysicsWorld::running = [] { return current ? &current->physics() : nullptr; };
    AudioOut::running = [] { return current ? &current->audio() : nullptr; };
    Time::reset();
    Input::reset();
    scene_ = std::make_unique<Scene>(this);
    ads_ = std::make_unique<AdsService>(*scene_, overlayInput);
    openUrl = [this](const std::string& url) { openedUrls.push_back(url); };
}

Engine::~Engine() {
    // The scene goes first, while physics, audio and usually `current` still exist for whatever
    // its teardown calls; member order alone would destroy them before it.
    scene_.reset();
    ads_.reset();
    physics_.reset();
    if (current == this) current = nullptr;
}

void Engine::setAudio(std::unique_ptr<AudioOut> out) {
    audio_ = std::move(out);
    // setInBackground ignores a repeated state, so an output swapped in while in the background
    // has to be suspended here.
    if (audio_ && inBackground_) audio_->setSuspended(true);
}

// The result points into buildList_, and a pending load keeps that pointer, so the list must not
// be replaced before the load is applied. With duplicates the first entry wins.
const BuildEntry* Engine::findScene(int index) const {
    for (const auto& e : buildList_)
        if (e.index == index) return &e;
    return nullptr;
}

const BuildEntry* Engine::findScene(const std::string& name) const {
    for (const auto& e : buildList_)
        if (e.name == name) return &e;
    return nullptr;
}

bool Engine::loadSceneNow(const std::string& name) {
    const BuildEntry* e = findScene(name);
    if (!e) return false;
    requestLoad(*e);
    applyPendingLoad();
    return true;
}

bool Engine::loadSceneNow(int index) {
    const BuildEntry* e = findScene(index);
    if (!e) return false;
    requestLoad(*e);
    applyPendingLoad();
    return true;
}

// Requests don't queue: a later one before the frame's end replaces the earlier.
void Engine::requestLoad(const BuildEntry& entry) { pendingLoad_ = &entry; }

std::shared_ptr<AsyncOperation> Engine::requestLoadAsync(const BuildEntry& entry) {
    pendingAsync_ = std::make_shared<AsyncOperation>();
    asyncEntry_ = &entry;
    return pendingAsync_;
}

void Engine::applyPendingLoad() {
    const BuildEntry* entry = pendingLoad_;
    // Cleared before the builder runs, so a load requested during the build survives until the
    // next frame's end.
    pendingLoad_ = nullptr;
    if (!entry) return;
    scene_->unloadAll();
    activeScene_ = entry->name;
    if (beforeBuild) beforeBuild(*entry);
    scene_->beginBuild();
    entry->build(*scene_);
    scene_->endBuild();
}

void Engine::restartClock() {
    // Needs the old game time, so it comes before the reset to 0.
    scene_->shiftClock(Time::time);
    Time::deltaTime = Time::unscaledDeltaTime = Time::smoothDeltaTime = 0;
    Time::time = 0;
    fixedTime_ = 0;
    smoothStarted_ = false;
}

static double clockMicros(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

void Engine::step(float dt) {
    const double t0 = clockMicros(CLOCK_THREAD_CPUTIME_ID), w0 = clockMicros(CLOCK_MONOTONIC);
    current = this;
    dtUnscaled_ = dt;
    runFrame();
    lastFrameMicros = clockMicros(CLOCK_THREAD_CPUTIME_ID) - t0;
    lastFrameWallMicros = clockMicros(CLOCK_MONOTONIC) - w0;
}

void Engine::setInBackground(bool on) {
    if (on == inBackground_) return;
    inBackground_ = on;
    if (audio_) audio_->setSuspended(on);
    // Queued, not merged: leaving and returning between two frames delivers true, then false.
    appChanges_.push_back(on);
}

void Engine::runFrame() {
    // The application's state: a pause taken here holds this frame's clock already.
    if (!appChanges_.empty()) {
        // Takes the list out first, so a change made by a callback waits for the next frame and
        // cannot disturb this loop.
        const std::vector<bool> changes = std::exchange(appChanges_, {});
        for (const bool paused : changes) scene_->runApplicationPause(paused);
    }

    // Clock.
    Time::frameCount += 1;
    Time::unscaledDeltaTime = dtUnscaled_;
    Time::deltaTime = dtUnscaled_ * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::unscaledTime += dtUnscaled_;
    Time::realtimeSinceStartup = realClock ? realClock() : Time::unscaledTime;
    if (!smoothStarted_) {
        Time::smoothDeltaTime = Time::deltaTime;
        smoothStarted_ = true;
    } else {
        // Moves a fifth of the way to the new value: from 0.016 with a frame of 0.026 it becomes
        // 0.018.
        Time::smoothDeltaTime += (Time::deltaTime - Time::smoothDeltaTime) * 0.2f;
    }

    Input::beginFrame();
    scene_->runStarts();

    // Physics steps at a fixed step of scaled time; none while the time scale is 0.
    if (Time::timeScale > 0) {
        const float frameDelta = Time::deltaTime;
        int steps = 0;
        // With a step of 0.02 and fixedTime_ at 0, a game time of 0.05 runs two steps and leaves
        // 0.01 for later frames. The 1e-7 keeps rounding from delaying a step that is just due.
        while (fixedTime_ + Time::fixedDeltaTime <= Time::time + 1e-7 && steps < 16) {
            fixedTime_ += Time::fixedDeltaTime;
            ++steps;
            // Fixed-step code reads the step's length as deltaTime; the frame's own value is put
            // back after the loop.
            Time::deltaTime = Time::fixedDeltaTime;
            scene_->runFixedUpdate();
            physics_->step();
            scene_->flushCreated();
        }
        if (steps == 16) fixedTime_ = Time::time;  // a long stall: drop the backlog
        Time::deltaTime = frameDelta;
    }
    // Again, so components that appeared during the physics steps start before their first update.
    scene_->runStarts();

    const bool overlayTook = overlayInput && overlayInput();
    if (!overlayTook) Button::dispatch(*scene_);

    scene_->runUpdate();
    scene_->runRoutines();
    scene_->runLateUpdate();
    if (render) render();
    if (beforeEndOfFrame) beforeEndOfFrame();
    scene_->endOfFrame();

    // Background loads: progress over a few frames, then done; the scene is replaced at the end of
    // the frame after the one that reported it done, so whoever waits on it sees it finish.
    if (activateAsync_) {
        activateAsync_ = false;
        // Overwrites a plain load requested in this same frame.
        pendingLoad_ = asyncEntry_;
        asyncEntry_ = nullptr;
    } else if (pendingAsync_) {
        // From a progress of 0, three frames report 0.3, 0.6 and 0.9, the fourth reports done, and
        // the fifth swaps the scene at its end.
        if (pendingAsync_->progress < 0.9f) {
            pendingAsync_->progress = std::min(0.9f, pendingAsync_->progress + 0.3f);
        } else {
            pendingAsync_->progress = 1;
            pendingAsync_->isDone = true;
            pendingAsync_.reset();
            activateAsync_ = true;
        }
    }
    applyPendingLoad();
    // Everything the frame saved lands in one transaction, or waits for a later frame.
    SettingsStore::current().commit();
}

// ---- facades ----

void SceneManager::LoadScene(int index) {
    if (auto* e = Engine::current ? Engine::current->findScene(index) : nullptr) Engine::current->requestLoad(*e);
}

void SceneManager::LoadScene(const std::string& name) {
    if (auto* e = Engine::current ? Engine::current->findScene(name) : nullptr) Engine::current->requestLoad(*e);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    if (auto* e = Engine::current ? Engine::current->findScene(name) : nullptr) return Engine::current->requestLoadAsync(*e);
    // Callers get an operation even for an unknown name, but the engine doesn't track it, so its
    // progress stays put.
    return std::make_shared<AsyncOperation>();
}

const std::string& SceneManager::activeSceneName() {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return Engine::current ? Engine::current->activeSceneName() : none;
}

void Application::Quit() {
    // Only raises a flag; the current frame still runs to its end.
    if (Engine::current) Engine::current->quitRequested = true;
}

void Application::OpenURL(const std::string& url) {
    if (Engine::current && Engine::current->openUrl) Engine::current->openUrl(url);
}
