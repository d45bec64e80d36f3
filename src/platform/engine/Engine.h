// src/platform/engine/Engine.h: the frame loop, the build list, and the facilities a frame runs through.
//
// One frame, in this order and nowhere else:
//   app state     a change of the application's state since the last frame (it went to the
//                 background or came back) reaches the components, before the clock
//   clock         the frame's time, scaled
//   input         the backend's events become this frame's pointer, touch and key state
//   starts        components live for the first time start
//   physics       fixed steps of 0.02 s of scaled time: physics-step callbacks, then trigger callbacks
//   ui            button presses and releases
//   update        every component's per-frame update
//   routines      routines and delayed calls whose wait is over (clip players advance in their update)
//   after-update  every component's after-update work
//   render        the backend draws (headless: nothing)
//   end of frame  destroys take effect, then a requested scene load, then the saved-state changes of
//                 the frame commit in one transaction (SettingsStore::commit, never waiting)
#pragma once

#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PhysicsWorld;
class AudioOut;
class AdsService;

struct BuildEntry {
    int index;
    std::string name;
    std::function<void(Scene&)> build;
};

class Engine {
public:
    // The engine that is running frames; one at a time in a process.
    static Engine* current;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return *scene_; }
    PhysicsWorld& physics() { return *physics_; }
    AudioOut& audio() { return *audio_; }
    // The advertising SDK (a local advert service); it hooks overlayInput.
    AdsService& ads() { return *ads_; }
    // Replaces the sound output (the headless one records what would play).
    void setAudio(std::unique_ptr<AudioOut> out);

    // Scenes.
    void setBuildList(std::vector<BuildEntry> list) { buildList_ = std::move(list); }
    const std::vector<BuildEntry>& buildList() const { return buildList_; }
    // Unloads everything not kept on load and builds the scene now (use between frames).
    bool loadSceneNow(const std::string& name);
    bool loadSceneNow(int index);
    void requestLoad(const BuildEntry& entry);
    std::shared_ptr<AsyncOperation> requestLoadAsync(const BuildEntry& entry);
    const BuildEntry* findScene(int index) const;
    const BuildEntry* findScene(const std::string& name) const;
    const std::string& activeSceneName() const { return activeScene_; }
    // Called in every frame after its updates (and drawing), before its end: the scene is still the
    // frame's own, whatever load the frame asked for.
    std::function<void()> beforeEndOfFrame;
    // Called with the scene about to be built, once the old one is unloaded and right before its
    // builder runs (the play session seeds and records each run from here).
    std::function<void(const BuildEntry&)> beforeBuild;
    // Starts the frame clock afresh, as a new engine's: game time 0, the physics steps' phase 0, the
    // smoothed frame time started again from the next frame. The time scale stays (an advert on
    // screen holds it at 0 until it closes). The frame counter
    // and the unscaled time go on: frame waits count from the one only as differences, and the
    // advert service's clock is the other.
    void restartClock();

    // Runs one frame of `dt` seconds of unscaled time.
    void step(float dt);
    // Seconds since the launch by the wall clock, read at the start of each frame into
    // Time::realtimeSinceStartup; set by a backend that plays in real time (unset: the frames' time).
    std::function<double()> realClock;
    // Extra work of a backend: drawing, and hooks such as the advert overlay.
    std::function<void()> render;
    // Runs in the ui phase; returns true when it took the frame's pointer input (an advert overlay).
    std::function<bool()> overlayInput;

    // The application went to the background (its window hidden, blurred, frozen or minimised) or
    // came back. A backend calls it between frames, as the change happens: the sound output is
    // suspended or resumed at once, and the components hear of it (OnApplicationPause) as the next
    // frame begins. Repeating the current state changes nothing.
    void setInBackground(bool on);
    bool inBackground() const { return inBackground_; }

    // Application requests.
    bool quitRequested = false;
    std::function<void(const std::string&)> openUrl;  // default: records the address in openedUrls
    std::vector<std::string> openedUrls;
    // Told of an address that could not be opened (no opener, or the opener failed on it), so that the
    // game can say so; set by a scene, which checks that what it shows is still there.
    std::function<void(const std::string&)> onOpenUrlFailed;

    // Cost of the last frame's work, in microseconds of this thread's CPU time and of the wall
    // clock (which also counts time spent waiting: on a lock, a join, the disk).
    double lastFrameMicros = 0;
    double lastFrameWallMicros = 0;

private:
    void runFrame();
    void applyPendingLoad();

    std::unique_ptr<Scene> scene_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AudioOut> audio_;
    std::unique_ptr<AdsService> ads_;
    std::vector<BuildEntry> buildList_;
    std::string activeScene_;
    const BuildEntry* pendingLoad_ = nullptr;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    const BuildEntry* asyncEntry_ = nullptr;
    bool activateAsync_ = false;
    double fixedTime_ = 0;
    float dtUnscaled_ = 0;
    bool smoothStarted_ = false;
    bool inBackground_ = false;
    std::vector<bool> appChanges_;  // changes of inBackground_ not yet told to the components
};
