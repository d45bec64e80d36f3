// The engine semantics the game relies on: lifecycle order, deferred destroy, routines, delayed calls,
// the physics step count, scene loading and random numbers.
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// At this step, 60 frames make one second, so the tests below turn waits into frame counts: 0.5 s
// is 30 frames and 1.2 s is 72.
constexpr float kFrame = 1.0f / 60;

// Writes every callback it receives into a shared log.
class Recorder : public Behaviour {
public:
    explicit Recorder(std::vector<std::string>* log, std::string name = "r") : log(log), name(std::move(name)) {}
    std::vector<std::string>* log;
    std::string name;
    // Runs after the update entry is logged, so a test can spawn or destroy objects from inside a
    // real Update; left empty, it is skipped.
    std::function<void(Recorder&)> onUpdate;

protected:
    void Awake() override { log->push_back(name + ".awake"); }
    void OnEnable() override { log->push_back(name + ".enable"); }
    // The frame number in the entry lets a test check when a callback came as well as in what
    // order. The first step of an engine counts as frame 1.
    void Start() override { log->push_back(name + ".start@" + std::to_string(Time::frameCount)); }
    void Update() override {
        log->push_back(name + ".update@" + std::to_string(Time::frameCount));
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override { log->push_back(name + ".fixed"); }
    void LateUpdate() override { log->push_back(name + ".late"); }
    void OnDisable() override { log->push_back(name + ".disable"); }
    void OnDestroy() override { log->push_back(name + ".destroy"); }
};

// Counts callbacks instead of logging them, so a test can take the difference across one frame.
class Counter : public Behaviour {
public:
    int fixedSteps = 0;
    int updates = 0;

protected:
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { ++updates; }
};

// A component whose fields a builder sets after adding it: awake must see them.
class NeedsField : public Behaviour {
public:
    int field = 0;
    // Starts at -1, which neither the default field value 0 nor the builder's 7 can produce, so a
    // missing awake shows up as its own failure.
    int seenAtAwake = -1;

protected:
    void Awake() override { seenAtAwake = field; }
};

}  // namespace

TEST(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
    Engine e;
    std::vector<std::string> log;
    e.scene().create("a").add<Recorder>(&log);
    e.step(kFrame);
    // Stops the test here if entries are missing, because the checks below index the vector
    // directly.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "r.awake");
    EXPECT_EQ(log[1], "r.enable");
    EXPECT_EQ(log[2], "r.start@1");
    EXPECT_EQ(log[3], "r.update@1");
    EXPECT_EQ(log.back(), "r.late");
}

TEST(Lifecycle, BuilderFieldsAreSetBeforeAwake) {
    Engine e;
    e.setBuildList({{0, "s", [](Scene& s) {
                         auto& c = s.create("o").add<NeedsField>();
                         // Set after add() has returned. Awake must therefore wait until the
                         // builder is done, or seenAtAwake would be 0.
                         c.field = 7;
                     }}});
    ASSERT_TRUE(e.loadSceneNow("s"));
    auto* c = e.scene().findObjectOfType<NeedsField>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->seenAtAwake, 7);
}

TEST(Lifecycle, ObjectSpawnedDuringUpdateStartsNextFrame) {
    Engine e;
    std::vector<std::string> log;
    auto& spawner = e.scene().create("spawner").add<Recorder>(&log, "s");
    bool spawned = false;
    spawner.onUpdate = [&](Recorder& r) {
        // The callback runs again in frame 2. Without this guard a second child named "c" would
        // mix its entries with those of the first.
        if (spawned) return;
        spawned = true;
        r.scene().create("child").add<Recorder>(&log, "c");
    };
    // Frame 1 spawns the child in the middle of the update pass: it wakes within this same frame,
    // but its start and first update belong to frame 2.
    e.step(kFrame);
    EXPECT_NE(std::find(log.begin(), log.end(), "c.awake"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "c.start@1"), log.end());
    e.step(kFrame);
    EXPECT_NE(std::find(log.begin(), log.end(), "c.start@2"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "c.update@2"), log.end());
}

TEST(Lifecycle, HiddenObjectGetsNoCallbacksAndWakesWhenShown) {
    Engine e;
    std::vector<std::string> log;
    auto& parent = e.scene().create("p");
    auto& child = e.scene().create("c", &parent);
    child.add<Recorder>(&log);
    parent.setActive(false);
    e.step(kFrame);
    // The recorder was added while its parent was still active, so an empty log also shows that
    // add() did not run awake on the spot.
    EXPECT_TRUE(log.empty());
    parent.setActive(true);
    e.step(kFrame);
    EXPECT_EQ(log[0], "r.awake");
    // Frame 1 passed while the object was hidden, so its start carries frame 2, the first one in
    // which it was visible.
    EXPECT_EQ(log[2], "r.start@2");
    parent.setActive(false);
    // No step lies between hiding the parent and this check: disable reaches the child's component
    // inside setActive itself.
    EXPECT_EQ(log.back(), "r.disable");
}

TEST(Lifecycle, UpdatesFollowTheOrderComponentsWereAddedHoweverLateTheyStart) {
    Engine e;
    std::vector<std::string> log;
    auto& late = e.scene().create("late");
    late.add<Recorder>(&log, "late");
    // Hidden before the first step, so "early" starts in frame 1 and "late" only in frame 2,
    // although "late" was added first. An engine that appended components as they start would
    // update them in the wrong order.
    late.setActive(false);
    e.scene().create("early").add<Recorder>(&log, "early");
    e.step(kFrame);
    late.setActive(true);
    e.step(kFrame);
    // Drops the awake, start and update entries of the first two frames, leaving frame 3 as the
    // only one compared.
    log.clear();
    e.step(kFrame);
    const std::vector<std::string> order = {"late.update@3", "early.update@3"};
    std::vector<std::string> updates;
    for (const auto& l : log)
        if (l.find(".update") != std::string::npos) updates.push_back(l);
    EXPECT_EQ(updates, order);
}

TEST(Destroy, TakesEffectAtEndOfFrameAndReferencesReportIt) {
    Engine e;
    std::vector<std::string> log;
    auto& obj = e.scene().create("victim");
    auto& rec = obj.add<Recorder>(&log);
    // After the destroy, obj and rec refer to objects that are gone. Only these handles may still
    // be asked, and they turn false.
    Ref<GameObject> objRef = obj;
    Ref<Recorder> recRef = rec;
    e.step(kFrame);
    // Installed after the first step, so the request comes from inside the Update of frame 2.
    rec.onUpdate = [&](Recorder& r) { r.scene().destroy(&r.gameObject()); };
    e.step(kFrame);
    // Still updated and after-updated in the frame of the request, gone after it.
    EXPECT_EQ(log[log.size() - 3], "r.late");
    EXPECT_EQ(log[log.size() - 2], "r.disable");
    EXPECT_EQ(log.back(), "r.destroy");
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(recRef);
    EXPECT_EQ(e.scene().objectCount(), 0u);
}

TEST(Destroy, AfterDelayInScaledTime) {
    Engine e;
    auto& obj = e.scene().create("later");
    Ref<GameObject> ref = obj;
    e.scene().destroy(&obj, 0.5f);
    // 29 frames add up to about 0.483 s, just short of the 0.5 s delay; the 30th step below
    // reaches it.
    for (int i = 0; i < 29; ++i) e.step(kFrame);
    EXPECT_TRUE(ref);
    e.step(kFrame);
    EXPECT_FALSE(ref);
}

TEST(Destroy, ChildrenGoWithTheirParent) {
    Engine e;
    auto& parent = e.scene().create("p");
    Ref<GameObject> child = e.scene().create("c", &parent);
    e.scene().destroy(&parent);
    e.step(kFrame);
    EXPECT_FALSE(child);
}

namespace {

class RoutineHost : public Behaviour {
public:
    std::vector<std::string> log;
    // The co_await makes this a coroutine: the part before it logs "begin", and the rest runs when
    // the scene resumes it after the wait.
    Routine waitThenLog(float seconds) {
        log.push_back("begin@" + std::to_string(Time::frameCount));
        co_await waitSeconds(seconds);
        log.push_back("end@" + std::to_string(Time::frameCount));
    }
    // Needs one resume more than a plain count suggests: after the last tick it still waits a
    // frame before the loop can end.
    Routine everyFrame(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("tick@" + std::to_string(Time::frameCount));
            co_await nextFrame();
        }
    }
};

}  // namespace

TEST(Routines, RunAtOnceThenResumeAfterTheirWait) {
    Engine e;
    auto& host = e.scene().create("h").add<RoutineHost>();
    e.step(kFrame);
    host.startRoutine(host.waitThenLog(1.0f));
    EXPECT_EQ(host.log, std::vector<std::string>{"begin@1"});
    // The routine began in frame 1, so a wait of 60 frames ends in frame 61; after 59 of them
    // nothing new may be logged.
    for (int i = 0; i < 59; ++i) e.step(kFrame);
    EXPECT_EQ(host.log.size(), 1u);
    e.step(kFrame);
    EXPECT_EQ(host.log.back(), "end@61");
}

TEST(Routines, NextFrameResumesOncePerFrame) {
    Engine e;
    auto& host = e.scene().create("h").add<RoutineHost>();
    e.step(kFrame);
    host.startRoutine(host.everyFrame(3));
    e.step(kFrame);
    e.step(kFrame);
    // The third resume logs nothing. It only lets the loop finish, which brings the routine count
    // to 0.
    e.step(kFrame);
    EXPECT_EQ(host.log, (std::vector<std::string>{"tick@1", "tick@2", "tick@3"}));
    EXPECT_EQ(e.scene().routineCount(), 0u);
}

TEST(Routines, StandStillUnderTimeScaleZero) {
    Engine e;
    auto& host = e.scene().create("h").add<RoutineHost>();
    e.step(kFrame);
    host.startRoutine(host.waitThenLog(0.5f));
    Time::timeScale = 0;
    // Two seconds of unscaled frames, four times the wait. None of it may count, so the full 30
    // frames are still needed once the scale is back at 1.
    for (int i = 0; i < 120; ++i) e.step(kFrame);
    EXPECT_EQ(host.log.size(), 1u);
    Time::timeScale = 1;
    for (int i = 0; i < 30; ++i) e.step(kFrame);
    EXPECT_EQ(host.log.size(), 2u);
}

TEST(Routines, EndWithTheirComponentAndStopAll) {
    Engine e;
    auto& host = e.scene().create("h").add<RoutineHost>();
    e.step(kFrame);
    host.startRoutine(host.everyFrame(100));
    host.startRoutine(host.everyFrame(100));
    EXPECT_EQ(e.scene().routineCount(), 2u);
    host.stopAllRoutines();
    // Checked without a step in between: stopping takes both routines off the count at once.
    EXPECT_EQ(e.scene().routineCount(), 0u);
    host.startRoutine(host.everyFrame(100));
    e.scene().destroy(&host.gameObject());
    e.step(kFrame);
    e.step(kFrame);
    EXPECT_EQ(e.scene().routineCount(), 0u);
}

TEST(DelayedCalls, FireOnceAfterScaledDelay) {
    for (float scale : {1.0f, 0.0f}) {
        Engine e;
        auto& host = e.scene().create("h").add<RoutineHost>();
        e.step(kFrame);
        int calls = 0;
        host.invoke([&] { ++calls; }, 1.2f);
        Time::timeScale = scale;
        // 1.2 s is 72 frames, so the call is not due after 71. The 100 frames after the 72nd show
        // that it does not repeat, and that at scale 0 it never comes.
        for (int i = 0; i < 71; ++i) e.step(kFrame);
        EXPECT_EQ(calls, 0) << "scale " << scale;
        e.step(kFrame);
        EXPECT_EQ(calls, scale > 0 ? 1 : 0) << "scale " << scale;
        for (int i = 0; i < 100; ++i) e.step(kFrame);
        EXPECT_EQ(calls, scale > 0 ? 1 : 0);
    }
}

TEST(FrameLoop, FiftyPhysicsStepsPerSecondAtSixtyFrames) {
    Engine e;
    auto& c = e.scene().create("c").add<Counter>();
    std::vector<int> perFrame;
    for (int i = 0; i < 60; ++i) {
        const int before = c.fixedSteps;
        e.step(kFrame);
        perFrame.push_back(c.fixedSteps - before);
    }
    // 50 steps in one second means 0.02 s per step. A frame adds about 0.0167 s, so frame 1 falls
    // short, frame 2 reaches 0.033 s and runs one step, and no frame ever collects enough for two.
    EXPECT_EQ(c.fixedSteps, 50);
    EXPECT_EQ(perFrame[0], 0);  // 1/60 s is less than one step
    for (int n : perFrame) EXPECT_LE(n, 1);
    Time::timeScale = 0;
    for (int i = 0; i < 60; ++i) e.step(kFrame);
    EXPECT_EQ(c.fixedSteps, 50);
    EXPECT_EQ(Time::deltaTime, 0.0f);
}

TEST(Scenes, LoadKeepsSurvivorsAndDestroysTheRest) {
    Engine e;
    int built = 0;
    e.setBuildList({{0, "first",
                     [](Scene& s) {
                         s.create("plain");
                         s.keepOnLoad(s.create("keeper"));
                     }},
                    {3, "second", [&](Scene& s) {
                         ++built;
                         s.create("fresh");
                     }}});
    ASSERT_TRUE(e.loadSceneNow(0));
    Ref<GameObject> plain = e.scene().findByName("plain");
    Ref<GameObject> keeper = e.scene().findByName("keeper");
    SceneManager::LoadScene(3);
    EXPECT_TRUE(plain);  // the load happens at the end of the frame
    e.step(kFrame);
    EXPECT_FALSE(plain);
    EXPECT_TRUE(keeper);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(SceneManager::activeSceneName(), "second");
    SceneManager::LoadScene(42);  // not in the build list: nothing happens
    e.step(kFrame);
    EXPECT_EQ(SceneManager::activeSceneName(), "second");
    // The rejected load must not have torn down the current scene either.
    EXPECT_NE(e.scene().findByName("fresh"), nullptr);
}

TEST(Scenes, BackgroundLoadReportsProgressThenDone) {
    Engine e;
    e.setBuildList({{0, "a", [](Scene& s) { s.create("old"); }}, {1, "b", [](Scene& s) { s.create("new"); }}});
    e.loadSceneNow("a");
    auto op = SceneManager::LoadSceneAsync("b");
    float last = -1;
    int frames = 0;
    // The frame limit turns a load that never finishes into a failed check instead of an endless
    // loop.
    while (!op->isDone && frames < 100) {
        EXPECT_GE(op->progress, last);
        last = op->progress;
        // The old scene stays whole and keeps running for as long as the load is in progress.
        EXPECT_NE(e.scene().findByName("old"), nullptr);
        e.step(kFrame);
        ++frames;
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_NE(e.scene().findByName("old"), nullptr);  // one more frame for those waiting on it
    e.step(kFrame);
    EXPECT_EQ(e.scene().findByName("old"), nullptr);
    EXPECT_NE(e.scene().findByName("new"), nullptr);
}

TEST(RandomNumbers, SeededSequencesRepeatAndTheUpperBoundIsExcluded) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Range(0, 3));
    Random::InitState(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 3), a[size_t(i)]);
    bool seen[3] = {};
    for (int i = 0; i < 1000; ++i) {
        const int v = Random::Range(0, 3);
        // Must stop the test on failure, since v indexes seen below and a value out of range would
        // write outside the array.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // An empty range gives back its bound, the one case where the upper bound is returned.
    EXPECT_EQ(Random::Range(5, 5), 5);
    // The width of this range is 4294967295, which does not fit in an int, so computing it as max
    // - min in int would overflow.
    const int extreme = Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(extreme, INT32_MAX);
    for (int i = 0; i < 100; ++i) EXPECT_LE(glm::length(Random::insideUnitSphere()), 1.0f);
    // What play seeds with when no --seed is given: another seed at each launch.
    EXPECT_NE(Random::systemSeed(), Random::systemSeed());
}

TEST(Transform, ReparentingKeepsWorldPlacement) {
    Engine e;
    auto& parent = e.scene().create("p");
    parent.setPosition({10, 0, 5});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    auto& obj = e.scene().create("o");
    obj.setPosition({1, 2, 3});
    obj.setParent(&parent);
    EXPECT_NEAR(obj.position().x, 1, 1e-4);
    EXPECT_NEAR(obj.position().y, 2, 1e-4);
    EXPECT_NEAR(obj.position().z, 3, 1e-4);
    // The object keeps its world scale of 1, so under a parent scaled by 2 its local scale becomes
    // 1 / 2 = 0.5.
    EXPECT_NEAR(obj.localScale().x, 0.5f, 1e-5);
    obj.setParent(nullptr);
    EXPECT_NEAR(obj.position().z, 3, 1e-4);
    EXPECT_EQ(parent.child("o"), nullptr);
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
    // 270 and 350 must come back as they are, not as -90 and -10. The x angles stay clear of
    // straight up and down, where several angle triples describe the same rotation.
    for (Vector3 e : {Vector3(20, 0, 0), Vector3(0, 270, 0), Vector3(10, 45, 30), Vector3(350, 5, 0)}) {
        const Vector3 back = mathf::toEuler(mathf::fromEuler(e));
        EXPECT_NEAR(back.x, e.x, 1e-3);
        EXPECT_NEAR(back.y, e.y, 1e-3);
        EXPECT_NEAR(back.z, e.z, 1e-3);
    }
}

TEST(Log, DebugLinesShowOnlyWhenVerbose) {
    // The flag is shared by the whole process, so it is put back before the check for the tests
    // that run later.
    const bool was = Log::verbose;
    testing::internal::CaptureStderr();
    Log::verbose = false;
    Log::debug("GAME OVER");
    Log::warn("lanerun: no audio device, playing without sound");
    Log::verbose = true;
    Log::debug("ADS");
    Log::verbose = was;
    // The warning was written with verbose off and still appears, while the first debug line is
    // missing; each message ends in its own newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "lanerun: no audio device, playing without sound\nADS\n");
}
