// tests/support/HeadlessGame.h: the run scene in a headless engine, driven frame by frame.
//
//   HeadlessGame game{{.fps = 60, .track = Track::Flat}};
//   game.swipe({0, 200});             // a jump
//   game.run(seconds(2));
//   EXPECT_FALSE(RunState::iJump);
//
// Constructing one resets every class-wide state and the saved state, so each test starts as a fresh
// process would. Pointer events are fed before the next frame, as a backend would.
#pragma once

#include "content/BuildList.h"
#include "content/Sounds.h"
#include "flow/AudiosManager.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/PickupState.h"
#include "platform/core/Stats.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/sound/Audio.h"
#include "run/AnimationManager.h"
#include "run/RunState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>

class Controller;

// Seconds of game time, whole or not: seconds(60), seconds(0.5).
using seconds = std::chrono::duration<double>;

// Class-wide state back to what a fresh process has.
inline void resetGameState() {
    RunState::resetClassState();
    GameFlags::resetFlags();
    PickupState::resetClassState();
    Stats::reset();
    ProtectedPrefs::DeleteAll();
    Screen::width = 1080;
    Screen::height = 1920;
    Screen::safeInsets = {};
    Screen::pixelRatio = 1;
}

// Whether the engine's collision world answers ray probes and stops the mover (it is being built
// while these tests are written; tests that need floors and walls skip until it is in place).
inline bool collisionWorldReady() {
    static const bool ready = [] {
        Engine probe;
        GameObject& box = probe.scene().create("Probe");
        box.add<BoxCollider>(Vector3(2, 2, 2));
        probe.scene().flushCreated();
        probe.physics().step();
        RaycastHit hit;
        return Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10) && hit.gameObject == &box;
    }();
    return ready;
}
// Use it first in a test, before any engine of the test exists (it runs one of its own).
#define REQUIRE_COLLISIONS() \
    if (!collisionWorldReady()) GTEST_SKIP() << "needs the collision world (floors, walls, probes)"

struct HeadlessOptions {
    int fps = 60;
    Track track = Track::Flat;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class HeadlessGame {
public:
    using Options = HeadlessOptions;

    explicit HeadlessGame(Options o = Options()) : options(o) {
        resetGameState();
        Screen::width = o.screenWidth;
        Screen::height = o.screenHeight;
        engine.setBuildList(gameBuildList({.track = o.track}));
        engine.loadSceneNow("main");
    }

    Engine engine;
    Options options;

    float dt() const { return 1.0f / float(options.fps); }
    Scene& scene() { return engine.scene(); }

    // ---- frames ----
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(dt());
    }
    void run(seconds d) { step(int(std::lround(d.count() * options.fps))); }
    // Steps until `done` holds, at most `limit`; returns the frames run, or -1 when it never held.
    int stepUntil(const std::function<bool()>& done, seconds limit = seconds(60)) {
        const int most = int(std::lround(limit.count() * options.fps));
        for (int n = 1; n <= most; ++n) {
            step();
            if (done()) return n;
        }
        return -1;
    }

    // ---- the pointer (pixels, y up), seen in the next frame ----
    Vector2 centre() const { return {float(options.screenWidth) / 2, float(options.screenHeight) / 2}; }
    void press(Vector2 p) {
        Input::pointerDown(p.x, p.y);
        pointer = p;
    }
    void moveTo(Vector2 p) {
        Input::pointerMove(p.x, p.y);
        pointer = p;
    }
    void release() { Input::pointerUp(pointer.x, pointer.y); }
    // A swipe from the centre by `delta`: a press frame, `moveFrames` frames of travel, a release frame.
    void swipe(Vector2 delta, int moveFrames = 3) {
        press(centre());
        step();
        for (int i = 1; i <= moveFrames; ++i) {
            moveTo(centre() + delta * (float(i) / float(moveFrames)));
            step();
        }
        release();
        step();
    }

    // ---- the runner ----
    GameObject& player() { return *scene().findWithTag("Player"); }
    Controller& controller();  // include run/Controller.h to use it
    AnimationManager& animation() { return *player().get<AnimationManager>(); }
    CharacterController& mover() { return *player().get<CharacterController>(); }
    bool stateIs(AnimationManager::AnimationHandle s) { return animation().animationState == s; }
    // No gravity: the runner keeps its height, for tests that need no floor under it.
    void hover();

    // How often a sound name was played so far (through its clip in the sound table).
    int played(const std::string& soundName) {
        const AudiosManager* sound = AudiosManager::instance;
        if (!sound) return 0;
        const size_t i = size_t(sound->FindSound(soundName));
        if (i >= sound->musicClips.size()) return 0;
        // The name's own clip, or one the run's sounds voice it with (a roll's "Swipe", a power-up's "Power").
        std::vector<std::string> clips = sounds::voicesOf(soundName);
        clips.push_back(sound->musicClips[i].audioClip->name);
        int n = 0;
        for (const auto& p : engine.audio().played) n += std::find(clips.begin(), clips.end(), p.clip) != clips.end();
        return n;
    }

    // A solid box between two corners, with a tag; wakes with the next frame.
    GameObject& addBox(const std::string& tag, Vector3 min, Vector3 max) {
        GameObject& box = scene().create("TestBox").withTag(tag);
        box.setPosition((min + max) * 0.5f);
        box.add<BoxCollider>(max - min);
        return box;
    }

private:
    Vector2 pointer{0, 0};
};
