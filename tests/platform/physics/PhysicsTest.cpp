/*
 * Builds small scenes, advances them through Engine, and checks what the physics reports back: ray
 * hits, the order of trigger callbacks, and where a capsule mover ends up. Trigger tests share one
 * log per test, which the callbacks append to and the test compares whole, so order matters as
 * much as content. Mover tests ask for a displacement first and step the engine after it, frame by
 * frame. Moved colliders are probed after a further step, so a test that moves something has to
 * step before it looks.
 */
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Shorter than kStep, so frames of this length need not match physics steps one to one; tests that
// count callbacks use kStep.
constexpr float kFrame = 1.0f / 60;
constexpr float kStep = 0.02f;  // one frame of this length runs exactly one physics step

// The size is in full edge lengths around the position: a unit box at z = 3 has its near face at
// 2.5.
GameObject& box(Engine& e, const char* name, Vector3 position, Vector3 size, bool trigger = false) {
    GameObject& o = e.scene().create(name);
    o.setPosition(position);
    o.add<BoxCollider>(size, Vector3{0, 0, 0}, trigger);
    return o;
}

// Writes every trigger callback its object receives as "<object> enter|stay <other>".
struct TriggerLog : Behaviour {
    // Keeps the address of the test's own vector, so several objects write into one log and their
    // relative order shows. Callbacks may run only while that vector lives.
    explicit TriggerLog(std::vector<std::string>& log) : log(&log) {}
    void OnTriggerEnter(Collider& other) override {
        log->push_back(gameObject().name() + " enter " + other.gameObject().name());
    }
    void OnTriggerStay(Collider& other) override {
        log->push_back(gameObject().name() + " stay " + other.gameObject().name());
    }
    std::vector<std::string>* log;
};

using Log = std::vector<std::string>;

// Clears before stepping, so the result holds this step's callbacks alone. It is returned by
// value, and the next call cannot change it.
Log stepOnce(Engine& e, Log& log) {
    log.clear();
    e.step(kStep);
    return log;
}

}  // namespace

// ---- ray probes ----

TEST(Physics, RaycastReturnsTheFirstSolidWithinReach) {
    Engine e;
    box(e, "Near", {0, 0, 3}, {1, 1, 1});
    // Near's front face is at 2.5 and Far's at 5.5, so a ray begun inside Near at z = 3 also
    // travels 2.5 before it hits.
    box(e, "Far", {0, 0, 6}, {1, 1, 1});
    // Spans z = 1 to 2, in front of Near, so a ray that stopped at triggers would report this one.
    box(e, "Volume", {0, 0, 1.5f}, {1, 1, 1}, true);
    GameObject& turned = box(e, "Turned", {10, 0, 0}, {1, 1, 1});
    // The turn brings a face square to the diagonal ray: starting 5 from the centre, it meets the
    // face half an edge earlier, at 4.5.
    turned.setEulerAngles({0, 45, 0});
    GameObject& big = e.scene().create("Big");
    big.setPosition({20, 0, 0});
    big.setLocalScale({2, 2, 2});
    // The collider's edge of 1 doubles under its parent's scale, which puts the face at z = -1, 4
    // from the ray's origin at -5.
    e.scene().create("Scaled", &big).add<BoxCollider>(Vector3{1, 1, 1});
    e.scene().create("Ball").add<SphereCollider>(0.5f).gameObject().setPosition({30, 0, 0});
    // The height counts the round ends: 3 tall means a top at y = 1.5, so a ray falling from y = 5
    // travels 3.5.
    e.scene().create("Pill").add<CapsuleCollider>(0.5f, 3.0f).gameObject().setPosition({40, 0, 0});
    e.step(kFrame);

    const Vector3 diagonal = glm::normalize(Vector3{1, 0, 1});
    struct Case {
        const char* what;
        Vector3 origin, direction;
        float maxDistance;
        std::optional<std::string> hit;
        float distance;
    } cases[] = {
        {"first solid, through a trigger", {0, 0, 0}, {0, 0, 1}, 10, "Near", 2.5f},
        {"direction need not be unit length", {0, 0, 0}, {0, 0, 5}, 10, "Near", 2.5f},
        {"just within reach", {0, 0, 0}, {0, 0, 1}, 2.6f, "Near", 2.5f},
        {"beyond reach", {0, 0, 0}, {0, 0, 1}, 2.4f, std::nullopt, 0},
        {"a collider holding the origin is not hit", {0, 0, 3}, {0, 0, 1}, 10, "Far", 2.5f},
        {"nothing behind", {0, 0, 0}, {0, 0, -1}, 10, std::nullopt, 0},
        {"no direction", {0, 0, 0}, {0, 0, 0}, 10, std::nullopt, 0},
        {"no reach", {0, 0, 0}, {0, 0, 1}, 0, std::nullopt, 0},
        {"rotated box", Vector3{10, 0, 0} - diagonal * 5.0f, diagonal, 10, "Turned", 4.5f},
        {"scaled by its parent", {20, 0, -5}, {0, 0, 1}, 10, "Scaled", 4},
        {"sphere", {30, 0, -5}, {0, 0, 1}, 10, "Ball", 4.5f},
        {"capsule from above", {40, 5, 0}, {0, -1, 0}, 10, "Pill", 3.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool got = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
        // Must abort on a mismatch, because the lines below read both the hit and the expected
        // name.
        ASSERT_EQ(got, c.hit.has_value());
        // Also keeps the zero direction away from the normalize below, which would divide by its
        // zero length.
        if (!got) continue;
        EXPECT_EQ(hit.gameObject->name(), *c.hit);
        EXPECT_EQ(hit.collider, hit.gameObject->get<Collider>());
        EXPECT_NEAR(hit.distance, c.distance, 0.01f);
        // The distance is in world units, not multiples of the direction given: for direction (0,
        // 0, 5) the point is still at z = 2.5.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.direction) * hit.distance)), 0, 0.01f);
    }
}

TEST(Physics, RaycastSeesCollidersAsTheyAreAtTheLastStep) {
    Engine e;
    GameObject& wall = box(e, "Wall", {0, 0, 3}, {1, 1, 1});
    e.step(kStep);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));

    wall.setPosition({0, 0, 5});
    // The step brings the moved wall to the ray test; its face is now at 5 - 0.5 = 4.5.
    e.step(kStep);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);

    wall.setActive(false);
    // No step in between: hiding an object takes it out of ray tests at once, unlike a move.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10));

    // Children follow their parents: moved, turned, or moved under another parent.
    GameObject& row = e.scene().create("Row");
    GameObject& other = e.scene().create("Other");
    other.setPosition({0, 0, -20});
    // The posts sit at local offsets and are never moved themselves below, so a changed hit comes
    // from their parents.
    for (float x : {10.0f, 20.0f}) {
        GameObject& post = e.scene().create("Post", &row);
        post.setLocalPosition({x, 0, 0});
        post.add<BoxCollider>(Vector3{1, 1, 1});
    }
    e.step(kStep);
    ASSERT_TRUE(Physics::Raycast({20, 0, -5}, {0, 0, 1}, hit, 10));
    row.setPosition({0, 0, 2});
    e.step(kStep);
    for (float x : {10.0f, 20.0f}) {
        ASSERT_TRUE(Physics::Raycast({x, 0, -5}, {0, 0, 1}, hit, 10));
        // The row's shift of 2 puts both faces at z = 1.5, 6.5 from the origin at -5.
        EXPECT_NEAR(hit.distance, 6.5f, 0.01f);
    }
    row.setEulerAngles({0, 90, 0});  // the posts swing round to z = -8 and -18
    e.step(kStep);
    EXPECT_FALSE(Physics::Raycast({20, 0, -5}, {0, 0, 1}, hit, 10));
    ASSERT_TRUE(Physics::Raycast({0, 0, -25}, {0, 0, 1}, hit, 10));
    // Coming from z = -25 the farther post is met first, with its face at -18.5.
    EXPECT_NEAR(hit.distance, 6.5f, 0.01f);
    // False keeps the local pose, giving world (10, 0, -20) and a face at -20.5. Keeping the world
    // pose would leave the post at x = 0, and the ray at x = 10 would miss it.
    row.children()[0]->setParent(&other, false);  // local (10, 0, 0) under Other at z = -20
    e.step(kStep);
    ASSERT_TRUE(Physics::Raycast({10, 0, -25}, {0, 0, 1}, hit, 10));
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
}

// ---- triggers ----

TEST(Physics, TriggerEntersOnceStaysEveryStepAndEntersAgainAfterLeaving) {
    Engine e;
    Log log;
    box(e, "Zone", {0, 0, 0}, {2, 2, 2}, true).add<TriggerLog>(log);
    // Solid, not a trigger: one trigger in a pair is enough for both objects to be called.
    GameObject& block = box(e, "Block", {5, 0, 0}, {1, 1, 1});
    block.add<TriggerLog>(log);

    EXPECT_EQ(stepOnce(e, log), Log{});
    block.setPosition({0.5f, 0, 0});
    // The step that finds a new overlap reports its stay as well, after the enters.
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone enter Block", "Block enter Zone", "Zone stay Block", "Block stay Zone"}));
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone stay Block", "Block stay Zone"}));
    // The block now spans x = 0.9 to 1.9, so 0.1 of it is still inside.
    block.setPosition({1.4f, 0, 0});  // still overlapping the zone's face at x = 1
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone stay Block", "Block stay Zone"}));
    block.setPosition({5, 0, 0});
    EXPECT_EQ(stepOnce(e, log), Log{});
    block.setPosition({0, 0, 0});
    // Leaving made the pair forgotten, so coming back counts as new and enters again.
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone enter Block", "Block enter Zone", "Zone stay Block", "Block stay Zone"}));
}

TEST(Physics, HiddenOrDestroyedObjectLeavesItsOverlapsSilently) {
    Engine e;
    Log log;
    box(e, "Zone", {0, 0, 0}, {2, 2, 2}, true).add<TriggerLog>(log);
    GameObject& coin = e.scene().create("Coin");
    coin.add<SphereCollider>(0.3f, Vector3{0, 0, 0}, true);
    coin.add<TriggerLog>(log);
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone enter Coin", "Coin enter Zone", "Zone stay Coin", "Coin stay Zone"}));

    coin.setActive(false);
    EXPECT_EQ(stepOnce(e, log), Log{});
    // A second quiet step shows that nothing is reported late.
    EXPECT_EQ(stepOnce(e, log), Log{});
    coin.setActive(true);
    // The coin never moved, yet showing it again starts a fresh overlap with its own enter.
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone enter Coin", "Coin enter Zone", "Zone stay Coin", "Coin stay Zone"}));

    // Destroyed between frames: gone from the next step on, though it is removed at the frame's end.
    e.scene().destroy(&coin);
    EXPECT_EQ(stepOnce(e, log), Log{});
    // Only the zone's collider is left.
    EXPECT_EQ(e.physics().colliderCount(), 1u);
}

TEST(Physics, TriggerPairsWithTriggersAndTheMoverOnBothSides) {
    Engine e;
    Log log;
    box(e, "Zone", {0, 0, 0}, {2, 2, 2}, true).add<TriggerLog>(log);
    // Spans y = 0.7 to 1.7 and so overlaps the top 0.3 of the zone.
    box(e, "Sensor", {0, 1.2f, 0}, {1, 1, 1}, true).add<TriggerLog>(log);
    GameObject& player = e.scene().create("Player");
    player.setPosition({0, -1, 0});
    // The centre offset lifts the capsule's middle to y = 0.1, where it reaches both the zone and
    // the sensor.
    player.add<CharacterController>(CharacterController::Settings{.radius = 0.4f, .height = 1.5f, .center = {0, 1.1f, 0}});
    player.add<TriggerLog>(log);
    // Two solids never pair, nor two colliders of one object.
    GameObject& floor = box(e, "Floor", {0, -5, 0}, {1, 1, 1});
    // This trigger ends at y = -5.25 while the slab's top is at -5.4. The floor's solid reaches
    // down to -5.5 and does overlap the slab, so a pair of solids would show in the log.
    floor.add<BoxCollider>(Vector3{0.5f, 0.5f, 0.5f}, Vector3{0, 0, 0}, true);
    floor.add<TriggerLog>(log);
    box(e, "Slab", {0, -5.9f, 0}, {1, 1, 1}).add<TriggerLog>(log);  // meets the floor's solid only

    // Pairs come in the order their objects were made, the earlier object hearing first, and all
    // enters come before any stay.
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone enter Sensor", "Sensor enter Zone", "Zone enter Player", "Player enter Zone",
                                     "Sensor enter Player", "Player enter Sensor", "Zone stay Sensor", "Sensor stay Zone",
                                     "Zone stay Player", "Player stay Zone", "Sensor stay Player", "Player stay Sensor"}));
}

namespace {

// Eats coins that enter: hides them, and spawns a spark in the zone on the first one.
struct Eater : Behaviour {
    void OnTriggerEnter(Collider& other) override {
        // The mine and the spark enter the zone too, but carry no such tag and are left alone.
        if (!other.gameObject().compareTag("Coin")) return;
        other.gameObject().setActive(false);
        if (sparked) return;
        // Three coins enter in one step; the flag limits them to a single spark.
        sparked = true;
        scene().spawn([](Scene& s) -> GameObject& {
            GameObject& spark = s.create("Spark");
            spark.add<SphereCollider>(0.2f, Vector3{0, 0, 0}, true);
            return spark;
        });
    }
    bool sparked = false;
};

// Destroys its own object when anything enters.
struct SelfDestruct : Behaviour {
    // The object goes away while its own callback is running, so the dispatch has to cope with a
    // receiver that vanishes.
    void OnTriggerEnter(Collider&) override { scene().destroy(&gameObject()); }
};

}  // namespace

TEST(Physics, CallbacksMayHideDestroyAndSpawn) {
    Engine e;
    Log log;
    GameObject& zone = box(e, "Zone", {0, 0, 0}, {4, 2, 2}, true);
    zone.add<TriggerLog>(log);
    zone.add<Eater>();
    // The coins lie on one spot and overlap each other as well. No coin pair is logged, since the
    // zone hides each of them first.
    for (const char* name : {"C1", "C2", "C3"}) {
        GameObject& coin = e.scene().create(name).withTag("Coin");
        coin.add<SphereCollider>(0.3f, Vector3{0, 0, 0}, true);
        coin.add<TriggerLog>(log);
    }
    // Spans x = 0.75 to 1.25, clear of the coins' radius of 0.3, so it meets the zone alone.
    GameObject& mine = box(e, "Mine", {1, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    // Added before the log, so the object is already destroyed when the log's turn comes, and no
    // line starts with Mine.
    mine.add<SelfDestruct>();
    mine.add<TriggerLog>(log);

    // In registration order. Each coin is hidden by the zone before its own components hear of it;
    // the mine destroys itself on its first pair and hears nothing more.
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone enter C1", "Zone enter C2", "Zone enter C3", "Zone enter Mine"}));
    EXPECT_EQ(e.physics().colliderCount(), 2u);  // the zone and the spark
    // The spark pairs from the step after its spawn. It has no log of its own, so only the zone's
    // lines appear.
    EXPECT_EQ(stepOnce(e, log), (Log{"Zone enter Spark", "Zone stay Spark"}));
}

// ---- the character mover ----

namespace {

struct MoverCase {
    float radius = 0.4f, height = 1.5f;
    Vector3 center{0, 1.1f, 0};
};

// A runner on a mover: gravity while airborne, as the player controller does it.
struct Runner {
    explicit Runner(Engine& e, Vector3 at = {0, 0, 0}, MoverCase shape = {}) : e(e) {
        GameObject& o = e.scene().create("Runner");
        o.setPosition(at);
        mover = &o.add<CharacterController>(
            CharacterController::Settings{.radius = shape.radius, .height = shape.height, .center = shape.center});
        // One frame passes before the first Move, so tests create their boxes before the runner.
        e.step(kFrame);
    }
    // Returns the number of frames that ended off the ground.
    int run(Vector3 velocity, int frames, bool gravity = true) {
        int airborne = 0;
        for (int i = 0; i < frames; ++i) {
            // Each frame adds 30 / 60 = 0.5 to the falling speed. The value lasts between calls of
            // run, so a fall goes on in the next one.
            fall = gravity ? fall - 30 * kFrame : 0;
            // Move takes a displacement, hence the factor kFrame. On the ground it still asks for
            // about 0.008 downward each frame.
            mover->Move(Vector3{velocity.x, velocity.y + fall, velocity.z} * kFrame);
            // Without the reset the falling speed would grow while standing, and the runner would
            // drop off an edge at full speed.
            if (mover->isGrounded()) fall = 0;
            else ++airborne;
            e.step(kFrame);
        }
        return airborne;
    }
    Vector3 position() const { return mover->gameObject().position(); }
    // Lowest point of the capsule.
    float bottom() const { return mover->bounds().min.y; }

    Engine& e;
    CharacterController* mover;
    float fall = 0;
};

}  // namespace

TEST(CharacterController, StandsOnTheFloorAndFallsOffItsEnd) {
    Engine e;
    // Two pieces of floor with their tops at y = 0 (the second a hair higher), from z = -2 to 18,
    // and a trigger volume in the way.
    box(e, "Floor", {0, -0.5f, 3}, {4, 1, 10});
    // Its top is at y = 0.002, a lip the runner must cross without stopping or leaving the ground.
    box(e, "Floor", {0, -0.498f, 13}, {4, 1, 10});
    box(e, "Volume", {0, 1, 5}, {4, 2, 1}, true);
    Runner r(e, {0, 1, 0});
    r.run({0, 0, 0}, 60);
    EXPECT_TRUE(r.mover->isGrounded());
    EXPECT_NEAR(r.bottom(), 0, 0.02f);
    EXPECT_NEAR(r.position().x, 0, 1e-4f);
    EXPECT_NEAR(r.position().z, 0, 1e-4f);

    // The path leads through the trigger volume at z = 4.5 to 5.5, which must not block it.
    EXPECT_EQ(r.run({0, 0, 7}, 150), 0);  // 17.5 units along the floor, over the seam at z = 8
    EXPECT_NEAR(r.position().z, 17.5f, 0.01f);
    EXPECT_NEAR(r.bottom(), 0, 0.02f);

    r.run({0, 0, 7}, 30);  // past the end at z = 18
    EXPECT_FALSE(r.mover->isGrounded());
    EXPECT_LT(r.bottom(), -1);
    // Half a second at 7 adds 3.5 to 17.5: falling costs no forward speed.
    EXPECT_NEAR(r.position().z, 21, 0.05f);
}

TEST(CharacterController, SlidesAlongAWall) {
    Engine e;
    box(e, "Floor", {0, -0.5f, 10}, {10, 1, 30});
    box(e, "Wall", {1.5f, 2, 10}, {1, 4, 30});  // its face at x = 1
    Runner r(e);
    r.run({0, 0, 0}, 30);
    // Asks for 3 units sideways and 6 forward. The wall stops the first at one radius from its
    // face and must leave the second whole.
    r.run({3, 0, 6}, 60);
    EXPECT_NEAR(r.position().x, 1 - 0.4f, 0.02f);
    EXPECT_NEAR(r.position().z, 6, 0.02f);
    EXPECT_TRUE(r.mover->isGrounded());
}

TEST(CharacterController, NeverPassesThroughAOneUnitBox) {
    // At 60 a single frame covers 1 unit, the block's full depth, so testing end positions alone
    // could step over it. The starts vary where a frame ends relative to the face.
    for (float speed : {10.0f, 30.0f, 45.0f, 60.0f}) {
        for (float start : {0.0f, 0.31f, 0.77f}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << ", start " << start);
            Engine e;
            box(e, "Floor", {0, -0.5f, 10}, {4, 1, 40});
            box(e, "Block", {0, 0.5f, 10}, {1, 1, 1});  // its near face at z = 9.5
            Runner r(e, {0, 0, start});
            r.run({0, 0, speed}, 90);
            EXPECT_LE(r.position().z, 9.5f - 0.4f + 1e-3f);
            // The lower bound catches a mover that stops too early or sticks on the floor.
            EXPECT_GT(r.position().z, 9.5f - 0.4f - 0.05f);

            // Airborne as well, without gravity, at the box's height.
            Engine air;
            box(air, "Block", {0, 0.5f, 10}, {1, 1, 1});
            // -0.6 plus the centre offset 1.1 puts the capsule's middle at y = 0.5, level with the
            // block's.
            Runner f(air, {0, -0.6f, start});
            f.run({0, 0, speed}, 90, false);
            EXPECT_LE(f.position().z, 9.5f - 0.4f + 1e-3f);
        }
    }
}

TEST(CharacterController, RollCapsulePassesUnderABarTheStandingOneHits) {
    struct Case {
        const char* what;
        MoverCase shape;
        bool passes;
    } cases[] = {
        {"standing", {0.4f, 1.5f, {0, 1.1f, 0}}, false},
        {"rolling, smallest capsule", {0.4f, 0, {0, 0.6f, 0}}, true},
        {"rolling, wider", {0.5f, 0, {0, 0.6f, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        box(e, "Floor", {0, -0.5f, 10}, {4, 1, 30});
        box(e, "Bar", {0, 1.45f, 5}, {4, 0.5f, 0.5f});  // underside at y = 1.2, near face at z = 4.75
        Runner r(e);
        r.run({0, 0, 0}, 30);
        // The shape changes on the ground, as a roll does.
        r.mover->radius = c.shape.radius;
        r.mover->height = c.shape.height;
        r.mover->center = c.shape.center;
        r.run({0, 0, 7}, 90);
        if (c.passes) {
            // An unhindered run covers 7 * 1.5 = 10.5 units, well past the bar.
            EXPECT_GT(r.position().z, 10);
            EXPECT_NEAR(r.bottom(), 0, 0.02f);
        } else {
            EXPECT_NEAR(r.position().z, 4.75f - 0.4f, 0.02f);
        }
        EXPECT_TRUE(r.mover->isGrounded());
    }
}

TEST(CharacterController, ClimbsStepsUpToItsStepOffset) {
    struct Case {
        float stepHeight;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.35f, false}, {0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.stepHeight);
        Engine e;
        box(e, "Floor", {0, -0.5f, 10}, {4, 1, 30});
        // Centred at half its height, so it rests on y = 0 and its top is at stepHeight.
        box(e, "Step", {0, c.stepHeight / 2, 8}, {4, c.stepHeight, 6});  // from z = 5
        Runner r(e);
        // Lies between the tested heights 0.25 and 0.35, which fall on either side of the limit.
        r.mover->stepOffset = 0.3f;
        r.run({0, 0, 0}, 10);
        r.run({0, 0, 7}, 90);
        if (c.climbs) {
            EXPECT_GT(r.position().z, 7);
            // The run ends near z = 10.5, still on the step, which reaches to z = 11.
            EXPECT_NEAR(r.bottom(), c.stepHeight, 0.02f);
        } else {
            EXPECT_NEAR(r.position().z, 5 - 0.4f, 0.02f);
            EXPECT_NEAR(r.bottom(), 0, 0.02f);
        }
        EXPECT_TRUE(r.mover->isGrounded());
    }
}

TEST(CharacterController, PushedOutOfASolidItStartsIn) {
    Engine e;
    box(e, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    Runner r(e, {0, -0.3f, 0});  // capsule bottom 0.3 under the floor's top
    // With no walking speed, Move is asked for nothing but the fall.
    r.run({0, 0, 0}, 5);
    EXPECT_TRUE(r.mover->isGrounded());
    EXPECT_NEAR(r.bottom(), 0, 0.02f);
}
