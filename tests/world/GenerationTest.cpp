// The track streamer: the rows it lays at start, when and where it recycles, and scenes that lack
// templates or a player.
#include "world/Generation.h"

#include "WorldTestSupport.h"
#include "platform/engine/Engine.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A template whose copies are bare roots with a name, so a test can tell the pieces apart.
Template named(const std::string& name) {
    // The lambda holds its own copy of the name, so the template can outlive the string it was
    // made from.
    return [name](Scene& s) -> GameObject& { return s.create(name); };
}

// A destroyed piece gives NAN in its place, so the row keeps its length; NAN is near no number, so
// expectRow fails on it instead of reading through a dead reference.
std::vector<float> zs(const std::list<Ref<GameObject>>& row) {
    std::vector<float> out;
    for (const auto& p : row) out.push_back(p ? p->position().z : NAN);
    return out;
}

std::vector<std::string> names(const std::list<Ref<GameObject>>& row) {
    std::vector<std::string> out;
    for (const auto& p : row) out.push_back(p ? p->name() : "(gone)");
    return out;
}

// SetUp creates the player and the streamer but runs no frame. The track is laid in the first
// step, so a test can still change the templates or the seed before it.
class GenerationTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        player = &e.scene().create("Player").withTag("Player");
        player->setPosition({1, 2, 3});  // the streamer puts it on the origin
        gen = &e.scene().create("Generation").add<Generation>();
        gen->buildPrefs = {named("Building")};
        gen->obstraclePrefs = {named("Obstacle")};
        gen->floorPref = named("Floor");
    }
    // One call is one frame, which gives each row a single chance to recycle.
    void moveTo(Vector3 p) {
        player->setPosition(p);
        e.step(kFrame);
    }
    Engine e;
    GameObject* player = nullptr;
    Generation* gen = nullptr;
};

// ASSERT_EQ leaves this helper only, not the calling test, but it keeps the loop from indexing
// past a row that came out too short.
void expectRow(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << "piece " << i;
}

}  // namespace

TEST_F(GenerationTest, StartLaysFiveBuildingsAndFourObstaclePiecesBeginningWithFloor) {
    e.step(kFrame);
    EXPECT_EQ(player->position(), Vector3(0, 0, 0));
    // Buildings stand 16.8 apart (4 * 16.8 = 67.2) and obstacle pieces 16.85 apart (3 * 16.85 =
    // 50.55), so the two rows drift against each other and are checked separately.
    expectRow(zs(gen->buildings), {0, 16.8f, 33.6f, 50.4f, 67.2f});
    expectRow(zs(gen->obstracles), {0, 16.85f, 33.7f, 50.55f});
    EXPECT_EQ(names(gen->obstracles), (std::vector<std::string>{"Floor", "Floor", "Obstacle", "Obstacle"}));
    // Five buildings and four obstacle pieces make nine: the two floor pieces count as spawned
    // too.
    EXPECT_EQ(Stats::get("pieces_spawned"), 9);
    for (const auto& p : gen->buildings) {
        EXPECT_EQ(p->position().x, 0);
        EXPECT_EQ(p->position().y, 0);
    }
}

TEST_F(GenerationTest, RecyclesOnlyWhenThePlayerIsStrictlyFurtherThanTheThreshold) {
    // The distance is three-dimensional: in the air or in a side lane the thresholds come earlier.
    struct Case {
        Vector3 player;
        bool building, obstacle;
    };
    // Distances run from the front pieces at the origin, against 16.85 for obstacles and 2 * 16.8
    // = 33.6 for buildings. At height 11 and z 12.77 the distance is sqrt(121 + 163.07) = 16.854,
    // just over the first; at z 12.76 it is 16.847, just under.
    const Case cases[] = {
        {{0, 0, 16.85f}, false, false},                                    // exactly one obstacle length
        {{0, 0, 16.86f}, false, true},  {{0, 0, 2 * 16.8f}, false, true},  // exactly two building lengths
        {{0, 0, 33.61f}, true, true},   {{0, 11, 12.76f}, false, false},  // cruising: the obstacle piece goes at about 12.76
        {{0, 11, 12.77f}, false, true}, {{0, 11, 31.74f}, false, true},   // and the building at about 31.75
        {{0, 11, 31.76f}, true, true},  {{2, 0, 16.7f}, false, false},    {{2, 0, 16.74f}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player at " << c.player.x << ", " << c.player.y << ", " << c.player.z);
        Engine fresh;
        // The counter is static and outlives each Engine, so without the reset the pieces of
        // earlier cases would add to this case's nine.
        Stats::reset();
        GameObject& p = fresh.scene().create("Player").withTag("Player");
        Generation& g = fresh.scene().create("Generation").add<Generation>();
        g.buildPrefs = {named("Building")};
        g.obstraclePrefs = {named("Obstacle")};
        g.floorPref = named("Floor");
        fresh.step(kFrame);
        // The player is moved only after the first frame, because that frame puts it back on the
        // origin.
        p.setPosition(c.player);
        fresh.step(kFrame);

        // Each recycling spawns one piece at the back and drops one at the front, so the count
        // rises by one per row that moved while both row sizes stay as they were.
        EXPECT_EQ(Stats::get("pieces_spawned"), 9 + int(c.building) + int(c.obstacle));
        EXPECT_NEAR(g.buildings.front()->position().z, c.building ? 16.8f : 0, 1e-4);
        EXPECT_NEAR(g.buildings.back()->position().z, c.building ? 84.0f : 67.2f, 1e-4);
        EXPECT_NEAR(g.obstracles.front()->position().z, c.obstacle ? 16.85f : 0, 1e-4);
        EXPECT_NEAR(g.obstracles.back()->position().z, c.obstacle ? 67.4f : 50.55f, 1e-4);
        EXPECT_EQ(g.buildings.size(), 5u);
        EXPECT_EQ(g.obstracles.size(), 4u);
    }
}

TEST_F(GenerationTest, RecycledPiecesComeFromTheObstacleTemplatesAndTheOldOnesAreDestroyed) {
    e.step(kFrame);
    // A Ref turns false once its object is destroyed, which is what the checks after the move rely
    // on; a plain pointer could not tell.
    Ref<GameObject> firstFloor = gen->obstracles.front();
    Ref<GameObject> firstBuilding = gen->buildings.front();
    moveTo({0, 0, 40});
    EXPECT_FALSE(firstFloor);
    EXPECT_FALSE(firstBuilding);
    EXPECT_EQ(names(gen->obstracles), (std::vector<std::string>{"Floor", "Obstacle", "Obstacle", "Obstacle"}));
    // The second frame at z 40 recycles the other floor piece, 40 - 16.85 = 23.15 behind. The
    // front building, now at 16.8, is 23.2 behind and stays under its 33.6.
    moveTo({0, 0, 40});
    EXPECT_EQ(names(gen->obstracles), (std::vector<std::string>{"Obstacle", "Obstacle", "Obstacle", "Obstacle"}));
}

// Even at z 500, where every piece lies far behind, a row moves on by one piece a frame; two
// frames of two rows give the four extra spawns.
TEST_F(GenerationTest, AFarJumpRecyclesOnePiecePerRowPerFrame) {
    e.step(kFrame);
    moveTo({0, 0, 500});
    expectRow(zs(gen->buildings), {16.8f, 33.6f, 50.4f, 67.2f, 84.0f});
    expectRow(zs(gen->obstracles), {16.85f, 33.7f, 50.55f, 67.4f});
    moveTo({0, 0, 500});
    expectRow(zs(gen->buildings), {33.6f, 50.4f, 67.2f, 84.0f, 100.8f});
    expectRow(zs(gen->obstracles), {33.7f, 50.55f, 67.4f, 84.25f});
    EXPECT_EQ(Stats::get("pieces_spawned"), 9 + 4);
}

TEST_F(GenerationTest, BuildingDrawsComeBeforeObstacleDraws) {
    gen->buildPrefs = {named("B0"), named("B1"), named("B2")};
    gen->obstraclePrefs = {named("O0"), named("O1"), named("O2")};
    Random::InitState(42);
    e.step(kFrame);

    // The same seed replays the same draws, so the expected names can be drawn here in the order
    // the streamer must use: five buildings, then two obstacles. The two floor pieces take no
    // draw; an extra or swapped draw would shift the names.
    Random::InitState(42);
    std::vector<std::string> building, obstacle{"Floor", "Floor"};
    for (int i = 0; i < 5; ++i) building.push_back("B" + std::to_string(Random::Range(0, 3)));
    for (int i = 0; i < 2; ++i) obstacle.push_back("O" + std::to_string(Random::Range(0, 3)));
    EXPECT_EQ(names(gen->buildings), building);
    EXPECT_EQ(names(gen->obstracles), obstacle);
}

TEST_F(GenerationTest, MissingTemplatesOrPlayerLeaveTheirPartOfTheTrackOut) {
    struct Case {
        const char* what;
        std::function<void(Generation&, GameObject&)> spoil;
        size_t buildings, obstacles, obstaclesAfterRunning;
    };
    const Case cases[] = {
        {"no building templates", [](Generation& g, GameObject&) { g.buildPrefs.clear(); }, 0, 4, 4},
        // The first two floor pieces stay, and the row stands still.
        {"no obstacle templates", [](Generation& g, GameObject&) { g.obstraclePrefs.clear(); }, 5, 2, 2},
        {"no floor template", [](Generation& g, GameObject&) { g.floorPref = nullptr; }, 5, 2, 2},
        {"no player", [](Generation&, GameObject& p) { p.setTag("Untagged"); }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        GameObject& p = fresh.scene().create("Player").withTag("Player");
        Generation& g = fresh.scene().create("Generation").add<Generation>();
        g.buildPrefs = {named("Building")};
        g.obstraclePrefs = {named("Obstacle")};
        g.floorPref = named("Floor");
        // The fault is put in before the first frame, so the streamer starts without the template
        // or the tagged player.
        c.spoil(g, p);
        fresh.step(kFrame);
        EXPECT_EQ(g.buildings.size(), c.buildings);
        EXPECT_EQ(g.obstracles.size(), c.obstacles);
        for (int i = 0; i < 10; ++i) {
            // The run goes from z 0 to 180 in steps of 20, enough to recycle obstacle pieces
            // several times; a complete row keeps its four pieces throughout.
            p.setPosition({0, 0, 20.0f * float(i)});
            fresh.step(kFrame);
        }
        EXPECT_EQ(g.obstracles.size(), c.obstaclesAfterRunning);
    }
}
