// The world added to a run scene: what it puts there, and a street that keeps streaming under a
// runner moving through it.
#include "content/WorldContent.h"

#include "WorldTestSupport.h"
#include "content/RoadBehind.h"
#include "content/RunScene.h"
#include "content/TrackPieces.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Animation.h"
#include "run/CameraPos.h"
#include "support/HeadlessGame.h"
#include "world/Generation.h"
#include "world/ObRandom.h"
#include "world/ShaderSeting.h"
#include "world/ZombieController.h"
#include "world/ignoreColl.h"

#include <algorithm>

namespace {

// The fixture holds an engine with a single scene whose builder creates a bare tagged player and
// adds the world to it. The player pointer is set inside that builder, so build() has to run
// before runFor() or any read of the player. No runner code moves the player here; runFor() pushes
// it along z by hand, which fixes the exact distance covered.
class WorldContentTest : public WorldTest {
protected:
    void build(bool flat) {
        // The engine keeps this builder and runs it on load, so flat is captured by value and does
        // not refer back to a parameter of build().
        e.setBuildList({{0, "main", [this, flat](Scene& s) {
                             player = &s.create("Player").withTag("Player");
                             addWorld(s, *player, {.flat = flat});
                         }}});
        e.loadSceneNow("main");
    }
    // The runner moving ahead at `speed` units per second.
    void runFor(float seconds, float speed) {
        // The cast drops part frames: 10 seconds gives 600 steps, and a call with kFrame gives
        // exactly one.
        for (int i = 0; i < int(seconds * 60); ++i) {
            // The player moves before the step, so the world reacts to the new position within the
            // same frame. At speed 20 that is a third of a unit per frame.
            player->setPosition(player->position() + Vector3(0, 0, speed * kFrame));
            e.step(kFrame);
        }
    }
    int count(const char* tag) {
        int n = 0;
        for (const auto& o : e.scene().objects()) n += o->tag() == tag ? 1 : 0;
        return n;
    }
    Engine e;
    GameObject* player = nullptr;
};

}  // namespace

TEST_F(WorldContentTest, AddsStreamerZombieCameraRigBendAndShieldVolume) {
    build(false);
    auto* gen = e.scene().findObjectOfType<Generation>();
    ASSERT_NE(gen, nullptr);
    // Lower bounds leave room for more prefabs without touching the test.
    EXPECT_GE(gen->buildPrefs.size(), 3u);
    EXPECT_GE(gen->obstraclePrefs.size(), 4u);
    EXPECT_TRUE(gen->floorPref);

    auto* zombie = e.scene().findObjectOfType<ZombieController>();
    ASSERT_NE(zombie, nullptr);
    EXPECT_TRUE(zombie->meshZombie);
    auto* clips = zombie->get<Animation>();
    ASSERT_NE(clips, nullptr);
    EXPECT_NE(clips->state("ZombieRun"), nullptr);
    EXPECT_NE(clips->state("ZombieAttack"), nullptr);

    // The follow moves the rig; the shake and the camera sit on its child.
    auto* follow = e.scene().findObjectOfType<CameraPos>();
    ASSERT_NE(follow, nullptr);
    // Exactly one child is required because the next line takes the first one as the camera.
    ASSERT_EQ(follow->gameObject().children().size(), 1u);
    GameObject& camera = *follow->gameObject().children()[0];
    EXPECT_NE(camera.get<Camera>(), nullptr);
    EXPECT_NE(camera.get<CameraShake>(), nullptr);

    auto* bend = e.scene().findObjectOfType<ShaderSeting>();
    ASSERT_NE(bend, nullptr);
    EXPECT_FALSE(bend->blocksMaterialList.empty());
    EXPECT_GE(bend->moveX, 5);
    EXPECT_GE(bend->moveY, 1);
    EXPECT_GE(bend->distance, 1);

    auto* clearing = e.scene().findObjectOfType<ignoreColl>();
    ASSERT_NE(clearing, nullptr);
    // As a child of the player the volume travels with the runner, and as a trigger it reports
    // overlaps without blocking anything.
    EXPECT_EQ(clearing->gameObject().parent(), player);
    auto* volume = clearing->gameObject().get<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
}

TEST_F(WorldContentTest, TheStreetKeepsStreamingAndDressingUnderARunner) {
    build(false);
    e.step(kFrame);
    // The first frame fills the street: 5 buildings and 4 obstacle pieces make the 9.
    EXPECT_EQ(Stats::get("pieces_spawned"), 9);
    runFor(10, 20);
    auto* gen = e.scene().findObjectOfType<Generation>();
    // After 600 frames at 20 units per second the runner is 200 units along, yet the lists keep
    // their starting sizes, so old pieces must leave as new ones arrive.
    EXPECT_EQ(gen->buildings.size(), 5u);
    EXPECT_EQ(gen->obstracles.size(), 4u);
    EXPECT_GT(Stats::get("pieces_spawned"), 9 + 20);
    // The front of the list is the oldest piece, already behind the runner, and the back is the
    // newest, more than 30 units ahead.
    EXPECT_LT(gen->obstracles.front()->position().z, player->position().z);
    EXPECT_GT(gen->obstracles.back()->position().z, player->position().z + 30);
    for (const auto& piece : gen->obstracles) {
        auto* dressing = piece->get<ObRandom>();
        ASSERT_NE(dressing, nullptr);
        // Exactly one coin line may be active on a piece; none or two both fail.
        EXPECT_EQ(std::count_if(dressing->coinLine.begin(), dressing->coinLine.end(),
                                [](const Ref<GameObject>& l) { return l->activeSelf(); }),
                  1);
    }
    // Everything the world draws bends with the street, but the sky that hangs in front of the camera.
    auto* bend = e.scene().findObjectOfType<ShaderSeting>();
    const auto& list = bend->blocksMaterialList;
    for (const auto& o : e.scene().objects()) {
        if (o->name() == "Sky") continue;
        const auto* r = o->get<MeshRenderer>();
        // Objects without a renderer pass. A drawn object whose material is not in the list would
        // stay straight while the street bends, and its name is printed.
        EXPECT_TRUE(!r || std::find(list.begin(), list.end(), r->material) != list.end()) << o->name();
    }
}

TEST_F(WorldContentTest, TheRoadNeverEndsBetweenTheCameraAndTheRunner) {
    build(false);
    auto* gen = e.scene().findObjectOfType<Generation>();
    auto* behind = e.scene().findObjectOfType<RoadBehind>();
    ASSERT_NE(behind, nullptr);
    // Road under a point: a streamed piece, or the copy behind them, spans it.
    auto covered = [&](float z) {
        auto spans = [&](const GameObject& piece) {
            // A piece starts at its own z and the far end is excluded, so two pieces laid end to
            // end cover the seam once and leave no gap.
            return piece.position().z <= z && z < piece.position().z + track::kObstacleLength;
        };
        if (spans(behind->gameObject())) return true;
        // Empty references in the list are skipped before being followed.
        return std::any_of(gen->obstracles.begin(), gen->obstracles.end(),
                           [&](const Ref<GameObject>& p) { return p && spans(*p); });
    };
    // The check runs after each of 240 frames, a quarter unit apart at speed 15, so a hole that
    // lasts a single frame is still caught over the 60 units.
    for (int i = 0; i < 4 * 60; ++i) {
        runFor(kFrame, 15);
        const float z = player->position().z;
        // The samples go from under the runner to 5 units back, the distance at which the camera
        // rig follows.
        for (float back : {0.0f, 2.5f, 5.0f}) ASSERT_TRUE(covered(z - back)) << "at " << z << " - " << back;
    }
    // The copy behind is there to be seen only: neither it nor its children may carry a collider.
    EXPECT_EQ(behind->gameObject().get<Collider>(), nullptr);
    EXPECT_EQ(behind->gameObject().getInChildren<Collider>(), nullptr);
}

TEST_F(WorldContentTest, AFlatTrackHasNoObstacles) {
    build(true);
    runFor(10, 20);
    EXPECT_EQ(count("Obstracles"), 0);
    EXPECT_EQ(count("Lava"), 0);
    // Without this check an empty street would also pass the two zero counts above.
    EXPECT_GT(count("Floor"), 0);
}

TEST(RunSceneWorld, TheRunSceneStreamsItsTrackWithTheZombieAndCameraBehindTheRunner) {
    for (Track track : {Track::Normal, Track::Flat}) {
        HeadlessGame game{{.track = track}};
        CameraShake::resetClassState();
        game.step();
        auto* gen = game.scene().findObjectOfType<Generation>();
        ASSERT_NE(gen, nullptr);
        EXPECT_EQ(gen->buildings.size(), 5u);
        EXPECT_EQ(gen->obstracles.size(), 4u);
        EXPECT_EQ(Stats::get("pieces_spawned"), 9);
        int obstacles = 0;
        for (const auto& piece : gen->obstracles)
            for (GameObject* part : piece->children()) obstacles += part->tag() == "Obstracles" || part->tag() == "Lava";
        // This works both ways: the normal track must have at least one obstacle among its first
        // pieces, and the flat one must have none.
        EXPECT_EQ(obstacles > 0, track == Track::Normal);

        game.hover();
        game.step(30);
        const Vector3 p = game.player().position();
        // Exact equality means the zombie and the camera rig use the runner's position of this
        // very frame; trailing by one frame would fail as soon as the runner moves.
        EXPECT_EQ(game.scene().findObjectOfType<ZombieController>()->gameObject().position().z, p.z + -1.5f);
        EXPECT_EQ(game.scene().findObjectOfType<CameraPos>()->gameObject().position().z, p.z + -5.0f);
    }
}
