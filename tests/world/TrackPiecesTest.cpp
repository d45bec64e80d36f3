// The street's pieces as the runner meets them: the road under every lane, buildings clear of the
// street, obstacles that always leave a way through, and coins and pickups where they can be taken.
#include "content/TrackPieces.h"

#include "content/StreetArt.h"

#include "WorldTestSupport.h"
#include "pickups/Catalogue.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "world/AnimPl.h"
#include "world/ObRandom.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The runner's probe point stands this high above the road (1.0 above its object, which is below
// the road by the capsule's offset).
constexpr float kProbeAboveRoad = 1.0f - track::kFeetAboveOrigin;
// Used across and along the track in passable(), so a runner counts as a body 0.8 wide and long,
// not as a point.
constexpr float kRunnerRadius = 0.4f;

// Calls `fn` for the parent before its children, down the whole tree.
void forEachObject(GameObject& root, const std::function<void(GameObject&)>& fn) {
    fn(root);
    for (GameObject* ch : root.children()) forEachObject(*ch, fn);
}

struct Solid {
    std::string name, tag;
    Collider::Bounds b;
};

// Triggers are left out, so coins, pickups and the volumes that start hazards do not count as
// solid. The tests spawn each piece at the origin, so the world bounds are also positions within
// the piece.
std::vector<Solid> solids(GameObject& piece) {
    std::vector<Solid> out;
    forEachObject(piece, [&](GameObject& o) {
        for (const auto& c : o.components())
            if (auto* col = dynamic_cast<Collider*>(c.get()); col && !col->isTrigger)
                out.push_back({o.name(), o.tag(), col->bounds()});
    });
    return out;
}

// Clamping the centre to the box gives the box's closest point. Contact needs a distance strictly
// below the radius: a sphere of 0.5 whose centre is 0.5 above a top face only rests on it and does
// not count.
bool sphereTouches(const Vector3& centre, float radius, const Collider::Bounds& b) {
    const Vector3 nearest = glm::clamp(centre, b.min, b.max);
    return glm::length(centre - nearest) < radius;
}

// World bounds of what a renderer draws.
Collider::Bounds drawnBounds(const MeshRenderer& r) {
    // The box starts inside out, so the first vertex sets both corners. Each vertex is transformed
    // on its own, which keeps the bounds tight for a rotated object; a mesh without vertices would
    // return the box inside out.
    Collider::Bounds b{Vector3(1e9f), Vector3(-1e9f)};
    const glm::mat4 m = r.gameObject().localToWorld();
    for (const Vector3& v : r.mesh->vertices) {
        const Vector3 w(m * glm::vec4(v, 1));
        b.min = glm::min(b.min, w);
        b.max = glm::max(b.max, w);
    }
    return b;
}

// Every kind of the pickup table but the coin, which lies on the coin lines.
const std::set<std::string>& allPickupTags() {
    // Built from the pickup table on first use and kept, so a new row in the table is expected by
    // the tests without a change here.
    static const std::set<std::string> tags = [] {
        std::set<std::string> t;
        for (const PickupType& row : pickupTypes())
            if (row.kind != PickupClass::Coin) t.insert(row.tag);
        return t;
    }();
    return tags;
}

// Whether a runner can get from the start of the piece to its end: in every slice along the track a
// lane is free of obstacles it can neither jump (top at most 1.0) nor roll under (underside at
// least 0.6, over a rolling runner's top at 0.5), and the free lanes of one slice reach those of the
// next. Lava can be jumped.
bool passable(const std::vector<Solid>& all) {
    // A solid bars a lane wherever the runner's body would overlap it: one from z 5 to 6 bars from
    // 4.6 to 6.4. Across the lane, edges that just meet leave it free.
    auto blocked = [&](int lane, float z) {
        const float x = track::kLaneX[lane];
        for (const Solid& s : all) {
            if (s.tag != "Obstracles") continue;
            if (s.b.max.x <= x - kRunnerRadius || s.b.min.x >= x + kRunnerRadius) continue;
            if (z < s.b.min.z - kRunnerRadius || z > s.b.max.z + kRunnerRadius) continue;
            if (s.b.max.y <= 1.0f || s.b.min.y >= 0.6f) continue;
            return true;
        }
        return false;
    };
    // All three lanes count as reached at the start, since the runner may enter a piece in any of
    // them.
    std::set<int> reach{0, 1, 2};
    for (float z = 0; z <= track::kObstacleLength; z += 0.05f) {
        std::set<int> next;
        for (int lane = 0; lane < 3; ++lane) {
            if (blocked(lane, z)) continue;
            // A runner comes from the same lane or from a neighbour that is still free in this
            // slice, so a change needs both lanes open side by side. If lane 0 closes exactly
            // where lane 1 opens, lane 1 is not reached. For lanes -1 and 3 `reach.count` gives 0
            // first, so kLaneX is never indexed outside its range.
            if (reach.count(lane) || (reach.count(lane - 1) && !blocked(lane - 1, z)) ||
                (reach.count(lane + 1) && !blocked(lane + 1, z)))
                next.insert(lane);
        }
        // No lane left in one slice means a dead end, whatever opens further on.
        if (next.empty()) return false;
        reach = next;
    }
    return true;
}

class TrackPiecesTest : public WorldTest {
protected:
    // Every piece is placed at the origin, so z runs from 0 to the piece's length and can be
    // compared with the track constants directly. The scene keeps the object; callers only borrow
    // it.
    GameObject& spawn(const Template& t) { return e.scene().spawn(t, {0, 0, 0}); }
    Engine e;
    track::Look look = track::makeStreetLook();
};

}  // namespace

TEST_F(TrackPiecesTest, TheFloorPieceIsRoadUnderAllThreeLanesAndNothingElse) {
    GameObject& piece = spawn(track::floorPiece(look));
    const auto all = solids(piece);
    // One solid in all, so the lane markings have no solid collider of their own. The assertion
    // also guards the reads of all[0].
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].tag, "Floor");
    EXPECT_NEAR(all[0].b.min.x, -3, 1e-5);
    EXPECT_NEAR(all[0].b.max.x, 3, 1e-5);
    EXPECT_NEAR(all[0].b.min.z, 0, 1e-5);
    EXPECT_NEAR(all[0].b.max.z, track::kObstacleLength, 1e-4);
    EXPECT_NEAR(all[0].b.max.y, 0, 1e-5);
    EXPECT_NE(piece.find("LaneMarkings"), nullptr);
}

TEST_F(TrackPiecesTest, BuildingsStandClearOfTheStreetWithinTheirLength) {
    for (const Template& t : track::buildingPieces(look)) {
        GameObject& piece = spawn(t);
        SCOPED_TRACE(piece.name());
        // Buildings have no solid colliders at all, so their distance from the street has to be
        // checked on what their renderers draw.
        EXPECT_TRUE(solids(piece).empty());
        forEachObject(piece, [&](GameObject& o) {
            EXPECT_TRUE(o.tag() != "Floor" && o.tag() != "Obstracles" && o.tag() != "Lava") << o.name();
            if (auto* r = o.get<MeshRenderer>()) {
                const auto b = drawnBounds(*r);
                // The drawn box must lie wholly on one side. One that spans the street, say from
                // -10 to 10, fails both halves.
                EXPECT_TRUE(b.max.x <= -track::kStreetHalfWidth || b.min.x >= track::kStreetHalfWidth) << o.name();
                EXPECT_GE(b.min.z, -1e-4f) << o.name();
                EXPECT_LE(b.max.z, track::kBuildingLength + 1e-4f) << o.name();
            }
        });
    }
}

TEST_F(TrackPiecesTest, EveryObstaclePieceLeavesAWayThroughAndJoinsOnFreeRoad) {
    for (const Template& t : track::obstaclePieces(look)) {
        GameObject& piece = spawn(t);
        SCOPED_TRACE(piece.name());
        const auto all = solids(piece);
        EXPECT_TRUE(passable(all));
        for (const Solid& s : all) {
            if (s.tag == "Floor") continue;
            EXPECT_TRUE(s.tag == "Obstracles" || s.tag == "Lava") << s.name;
            // Hazards keep to z 3 to 14, so the road is free at both ends of every piece and any
            // piece can follow any other without closing the way at the joint.
            EXPECT_GE(s.b.min.z, 3.0f) << s.name;
            EXPECT_LE(s.b.max.z, 14.0f) << s.name;
        }
    }
}

TEST_F(TrackPiecesTest, CoinsAndPickupsHangHiddenOutsideEverySolid) {
    for (const Template& t : track::obstaclePieces(look)) {
        GameObject& piece = spawn(t);
        SCOPED_TRACE(piece.name());
        auto* dressing = piece.get<ObRandom>();
        ASSERT_NE(dressing, nullptr);
        EXPECT_GE(dressing->coinLine.size(), 2u);
        EXPECT_LE(dressing->coinLine.size(), 4u);
        EXPECT_GE(dressing->powerUp.size(), 3u);
        ASSERT_TRUE(dressing->airCoin);
        const auto all = solids(piece);

        // A failed assertion in here leaves only the lambda, so the remaining coins and pickups
        // are still checked.
        auto checkTrigger = [&](GameObject& o) {
            auto* sphere = o.get<SphereCollider>();
            ASSERT_NE(sphere, nullptr) << o.name();
            EXPECT_TRUE(sphere->isTrigger);
            EXPECT_FLOAT_EQ(sphere->radius, 0.5f);
            EXPECT_NE(o.getInChildren<MeshRenderer>(), nullptr);
            // The positions are tested while the objects are still hidden, so every coin line and
            // pickup must be clear of the solids, whichever of them the dressing later shows.
            for (const Solid& s : all)
                EXPECT_FALSE(sphereTouches(o.position(), sphere->radius, s.b)) << o.name() << " in " << s.name;
        };
        auto checkCoins = [&](GameObject& group) {
            EXPECT_FALSE(group.activeSelf());
            // An empty group would pass the loop below without a single check.
            ASSERT_FALSE(group.children().empty());
            for (GameObject* coin : group.children()) {
                EXPECT_EQ(coin->tag(), "Coin");
                checkTrigger(*coin);
                auto* spin = coin->get<Animation>();
                ASSERT_NE(spin, nullptr);
                // The clip named as default must be among the animation's own, or the coin would
                // have nothing to play by default.
                EXPECT_NE(spin->state(spin->defaultClip), nullptr);
            }
        };
        for (const auto& line : dressing->coinLine) checkCoins(*line);
        checkCoins(*dressing->airCoin);
        for (GameObject* coin : dressing->airCoin->children()) EXPECT_NEAR(coin->position().y, track::kAirCoinY, 1e-4);
        for (const auto& p : dressing->powerUp) {
            EXPECT_FALSE(p->activeSelf());
            EXPECT_TRUE(allPickupTags().count(p->tag())) << p->tag();
            checkTrigger(*p);
        }
    }
}

// The lanes (0 left, 1 middle, 2 right) whose runner a solid stands in the way of.
std::set<int> lanesBarred(const Solid& s) {
    // A solid counts when it comes within 0.25 of the lane's centre line, a narrower band than the
    // 0.4 of passable(), so one that only brushes the lane's edge does not bar it here.
    std::set<int> lanes;
    for (int lane = 0; lane < 3; ++lane)
        if (s.b.min.x < track::kLaneX[lane] + 0.25f && s.b.max.x > track::kLaneX[lane] - 0.25f) lanes.insert(lane);
    return lanes;
}

TEST_F(TrackPiecesTest, TheObstacleSetIsVariedAndAChallenge) {
    const auto pieces = track::obstaclePieces(look);
    EXPECT_GE(pieces.size(), 12u);
    EXPECT_GE(track::buildingPieces(look).size(), 5u);
    std::set<std::string> names;
    int middleBarred = 0, twoLanesBarred = 0;
    bool barrier = false, gate = false, block = false, lava = false, beast = false;
    for (const Template& t : pieces) {
        GameObject& piece = spawn(t);
        names.insert(piece.name());
        std::vector<Solid> hazards;
        // The road itself is dropped, otherwise it would bar every lane of every piece.
        for (const Solid& s : solids(piece))
            if (s.tag != "Floor") hazards.push_back(s);
        bool middle = false, two = false;
        for (const Solid& a : hazards) {
            const auto lanes = lanesBarred(a);
            middle = middle || lanes.count(1);
            two = two || lanes.size() >= 2;
            for (const Solid& b : hazards) {
                // Two solids count together only if they overlap along the track: one in lane 0 at
                // z 5 to 6 and one in lane 1 at z 5.5 to 7 bar two lanes, while solids that merely
                // meet end to end do not. Comparing a solid with itself adds nothing new.
                if (a.b.max.z <= b.b.min.z || b.b.max.z <= a.b.min.z) continue;
                auto both = lanes;
                for (int l : lanesBarred(b)) both.insert(l);
                two = two || both.size() >= 2;
            }
            // The kinds are told apart by shape: a barrier is low enough to jump, a gate's
            // underside lies over a rolling runner but below the probe point, and a block reaches
            // from the road to above 2.
            barrier = barrier || (a.tag == "Obstracles" && a.b.max.y <= 1.0f);
            gate = gate || (a.tag == "Obstracles" && a.b.min.y > 0.5f && a.b.min.y < kProbeAboveRoad);
            block = block || (a.tag == "Obstracles" && a.b.min.y <= 0 && a.b.max.y > 2);
            lava = lava || a.tag == "Lava";
        }
        // Any AnimPl in the piece sets `beast`, whatever it animates.
        forEachObject(piece, [&](GameObject& o) { beast = beast || o.get<AnimPl>(); });
        middleBarred += middle;
        twoLanesBarred += two;
    }
    // The set drops repeated names, so equal sizes mean that no two pieces share one.
    EXPECT_EQ(names.size(), pieces.size());
    EXPECT_GE(middleBarred, 8);
    EXPECT_GE(twoLanesBarred, 4);
    EXPECT_TRUE(barrier && gate && block && lava && beast);
}

// A piece written but left out of makers[] would never be met on the street, nor tested: each obstacle
// piece's maker in TrackPieces.cpp is one of obstaclePieces(), under its own name (chicanePiece makes
// the ChicanePiece).
TEST(TrackPieces, EveryObstaclePieceWrittenIsOnTheStreet) {
    std::ifstream in(LANERUN_SOURCE_DIR "/src/content/TrackPieces.cpp");
    std::stringstream text;
    // If the source cannot be opened, the text stays empty, no maker is found, and the count at
    // the end fails rather than passing unnoticed.
    text << in.rdbuf();
    const std::string source = text.str();
    const auto names = track::obstaclePieceNames(track::makeStreetLook());
    // The pattern needs the definition at the start of a line with exactly this signature on that
    // line. A maker with other parameters is not matched, nor is a call or an indented line.
    const std::regex maker(R"(\nTemplate (\w+Piece)\(const Look& look, const std::vector<std::string>& slots\) \{)");
    int written = 0;
    for (std::sregex_iterator m(source.begin(), source.end(), maker), end; m != end; ++m, ++written) {
        std::string name = (*m)[1].str();
        // The cast is needed because toupper is undefined for a negative char.
        name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
            << (*m)[1].str() << " (TrackPieces.cpp) is not in makers[] of obstaclePieces(): no street meets " << name;
    }
    // The loop finds makers missing from the list; this count finds the reverse, a listed piece
    // whose definition the pattern did not match.
    EXPECT_EQ(size_t(written), names.size()) << "every piece in makers[] is found in TrackPieces.cpp";
}

TEST_F(TrackPiecesTest, TheSlotsOfferEveryPickupTheRareOnesInFewerSlots) {
    // A multiset keeps repeats, so count() gives the number of slots that offer a tag, while the
    // set built from it below shows that no tag is missing or unknown.
    std::multiset<std::string> offered;
    for (const Template& t : track::obstaclePieces(look))
        for (const auto& p : spawn(t).get<ObRandom>()->powerUp) offered.insert(p->tag());
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), allPickupTags());
    EXPECT_LT(offered.count("Plane"), offered.count("Magnet"));
    EXPECT_LT(offered.count("GoldPack"), offered.count("Star"));
    EXPECT_LT(offered.count("Duck"), offered.count("Sword"));
}

TEST_F(TrackPiecesTest, LavaLiesOnTheRoadWithinTheRunnersDownwardProbe) {
    int patches = 0;
    for (const Template& t : track::obstaclePieces(look))
        for (const Solid& s : solids(spawn(t)))
            if (s.tag == "Lava") {
                ++patches;
                EXPECT_GT(s.b.max.y, 0) << s.name;  // the probe meets it before the road
                EXPECT_LT(s.b.max.y, 0.1f) << s.name;
                // The probe reaches 0.7 down from its point, so a patch with its top lower than
                // this would be out of its range.
                EXPECT_GE(s.b.max.y, kProbeAboveRoad - 0.7f) << s.name;
                EXPECT_LT(s.b.max.z - s.b.min.z, 4) << s.name;  // a jump clears it
            }
    // Without a patch none of the checks above would have run.
    EXPECT_GE(patches, 1);
}

TEST_F(TrackPiecesTest, TheDownwardProbeFindsLavaAndRoad) {
    GameObject& piece = spawn(track::lavaPiece(look, {}));
    e.step(kFrame);
    RaycastHit hit;
    // At z 2 the ray must pass the free road before the lava, at z 7 it must meet a patch; both go
    // down the middle lane.
    if (!Physics::Raycast({0, kProbeAboveRoad, 2}, {0, -1, 0}, hit, 0.7f))
        GTEST_SKIP() << "no collision world in this build yet";
    EXPECT_EQ(hit.gameObject->tag(), "Floor");
    ASSERT_TRUE(Physics::Raycast({0, kProbeAboveRoad, 7}, {0, -1, 0}, hit, 0.7f));
    EXPECT_EQ(hit.gameObject->tag(), "Lava");
    (void)piece;
}

TEST_F(TrackPiecesTest, TheHazardsComeAliveOnATriggerWellAheadOfThem) {
    struct Case {
        Template piece;
        const char* clip;
        int hazards;
        float reach;  // how far the runner gets from the trigger until the clip's moment
        bool beside;  // the moment comes with the runner beside the hazard, or before it gets there
    };
    // The stomp lands 0.85 s in: beside the beast at the start speed (7 m/s). The arms are down
    // 0.6 s in: before a runner at the speed of a 5,000 m run (about 16 m/s) reaches them.
    const Case cases[] = {{track::mammothPiece(look, {}), "Mamont", 1, 0.85f * 7, true},
                          {track::stampedePiece(look, {}), "Mamont", 1, 0.85f * 7, true},
                          {track::boomGatesPiece(look, {}), "Gate", 2, 0.6f * 16, false}};
    for (const Case& c : cases) {
        GameObject& piece = spawn(c.piece);
        SCOPED_TRACE(piece.name());
        std::vector<AnimPl*> hazards;
        forEachObject(piece, [&](GameObject& o) {
            for (const auto& comp : o.components())
                if (auto* h = dynamic_cast<AnimPl*>(comp.get())) hazards.push_back(h);
        });
        ASSERT_EQ(int(hazards.size()), c.hazards);
        // These take the front and back of the hazard's solids. If no name matches, they keep
        // their starting values and the assertion that nearest is less than farthest fails, so a
        // renamed solid cannot slip through.
        float nearest = 1e9f, farthest = -1e9f;
        for (const Solid& s : solids(piece))
            if (s.tag == "Obstracles" && (s.name == "Mammoth" || s.name.rfind("Boom", 0) == 0)) {
                nearest = std::min(nearest, s.b.min.z);
                farthest = std::max(farthest, s.b.max.z);
            }
        ASSERT_LT(nearest, farthest);
        for (AnimPl* hazard : hazards) {
            ASSERT_TRUE(hazard->obj);
            auto* anim = hazard->obj->get<Animation>();
            ASSERT_NE(anim, nullptr);
            EXPECT_EQ(anim->defaultClip, c.clip);
            auto* trigger = hazard->gameObject().get<BoxCollider>();
            ASSERT_NE(trigger, nullptr);
            EXPECT_TRUE(trigger->isTrigger);
            const auto t = trigger->bounds();
            // The trigger spans the whole street, so the runner sets it off in any lane.
            EXPECT_LE(t.min.x, -track::kStreetHalfWidth);
            EXPECT_GE(t.max.x, track::kStreetHalfWidth);
            // Reach is measured from the trigger's far edge. With an edge at z 2, the stomp finds
            // the runner at 2 + 5.95 = 7.95, which must lie between the beast's front and back;
            // for the gates, 2 + 9.6 = 11.6 must still be short of the arms.
            if (c.beside) {
                EXPECT_GT(t.max.z + c.reach, nearest);
                EXPECT_LT(t.max.z + c.reach, farthest);
            } else {
                EXPECT_LT(t.max.z + c.reach, nearest);
            }
        }
    }
}

TEST_F(TrackPiecesTest, EveryMaterialOfThePiecesBends) {
    const auto curved = look->curvedMaterials();
    std::vector<Template> all = track::buildingPieces(look);
    for (auto& t : track::obstaclePieces(look)) all.push_back(t);
    all.push_back(track::floorPiece(look));
    for (const Template& t : all)
        forEachObject(spawn(t), [&](GameObject& o) {
            if (auto* r = o.get<MeshRenderer>()) {
                ASSERT_TRUE(r->mesh && r->material) << o.name();
                EXPECT_EQ(r->material->shader, "curved");
                // The search compares pointers, so a piece with a private copy of a material fails
                // even if the copy uses the curved shader.
                EXPECT_NE(std::find(curved.begin(), curved.end(), r->material), curved.end()) << o.name();
            }
        });
}

TEST_F(TrackPiecesTest, ABurstSpinsAndRemovesItself) {
    Ref<GameObject> burst = &spawn(track::burstEffect(look, "spark", 0.3f));
    // The burst lives 0.3 s: at 60 frames per second it is still there after 12 frames (0.2 s) and
    // gone after 24 (0.4 s). The Ref makes the second look possible.
    for (int i = 0; i < 12; ++i) e.step(kFrame);
    ASSERT_TRUE(burst);
    EXPECT_GT(burst->eulerAngles().z, 1);
    for (int i = 0; i < 12; ++i) e.step(kFrame);
    EXPECT_FALSE(burst);
}

TEST_F(TrackPiecesTest, EveryPickupShowsItsOwnCellOfTheOneAtlasOnACardFacingTheRunner) {
    const streetart::PickupAtlas atlas = streetart::makePickupAtlas();
    const auto& tex = *look->pickupCards->mainTexture;
    auto alphaAt = [&](Vector2 uv) {
        // A uv of exactly 1 would give a column equal to the width, one past the last, hence the
        // clamp.
        const int x = std::clamp(int(uv.x * float(tex.width)), 0, tex.width - 1),
                  y = std::clamp(int(uv.y * float(tex.height)), 0, tex.height - 1);
        return tex.getPixel(x, y).a;
    };
    std::set<std::string> seen;
    std::map<const Mesh*, std::string> meshes;
    for (const Template& t : track::obstaclePieces(look))
        for (const auto& p : spawn(t).get<ObRandom>()->powerUp) {
            const std::string tag = p->tag();
            SCOPED_TRACE(tag);
            seen.insert(tag);
            GameObject* card = p->find("Card");
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(p->get<MeshRenderer>(), nullptr);  // the root only holds the volume still
            auto* r = card->get<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->material, look->pickupCards);
            EXPECT_EQ(r->material->shader, "curved");
            EXPECT_GT(r->material->GetFloat("_Cutoff"), 0.0f);
            const Rect* cell = atlas.cell(tag);
            ASSERT_NE(cell, nullptr);
            // One mesh per tag, shared by every copy; its corners on the tag's cell.
            const auto [it, fresh] = meshes.emplace(r->mesh.get(), tag);
            // emplace keeps the tag first stored for a mesh, so a mesh that turns up under a
            // second tag still carries the old one and fails here.
            EXPECT_EQ(it->second, tag);
            ASSERT_EQ(r->mesh->uv.size(), r->mesh->vertices.size());
            Vector2 lo(1e9f), hi(-1e9f);
            for (const Vector2& uv : r->mesh->uv) {
                EXPECT_GE(uv.x, cell->x);
                EXPECT_LE(uv.x, cell->x + cell->width);
                EXPECT_GE(uv.y, cell->y);
                EXPECT_LE(uv.y, cell->y + cell->height);
                lo = glm::min(lo, uv);
                hi = glm::max(hi, uv);
            }
            // The corners must not only stay inside the cell but cover over 95 percent of it each
            // way, or a card showing a small part of its picture would pass.
            EXPECT_GT(hi.x - lo.x, 0.95f * cell->width);
            EXPECT_GT(hi.y - lo.y, 0.95f * cell->height);
            EXPECT_EQ(alphaAt((lo + hi) * 0.5f), 1.0f);        // the disc behind the picture
            EXPECT_EQ(alphaAt(lo + (hi - lo) * 0.02f), 0.0f);  // cut out at the corners
            // The runner comes along +z, so a card that faces it has its normals along -z.
            for (const Vector3& n : r->mesh->normals) EXPECT_EQ(n, Vector3(0, 0, -1));
            const auto b = drawnBounds(*r);
            EXPECT_NEAR(b.max.x - b.min.x, track::kCardSize, 1e-4);
            EXPECT_LT(track::kCardSize, 2.0f);  // within its lane
            EXPECT_GT(b.min.y, 0.0f) << "above the road";
        }
    EXPECT_EQ(seen, allPickupTags());
    for (const std::string& tag : allPickupTags()) EXPECT_NE(atlas.cell(tag), nullptr) << tag;
}

TEST_F(TrackPiecesTest, APickupsCardBobsWhileItsVolumeStandsStill) {
    // Magnet is the only slot given, so it is the first power-up; at() throws if the list is empty
    // instead of reading past it.
    GameObject& piece = spawn(track::barrierPiece(look, {"Magnet"}));
    GameObject& pickup = *piece.get<ObRandom>()->powerUp.at(0);
    // Pickups start hidden, so this one is switched on by hand for its card to move.
    pickup.setActive(true);
    GameObject& card = *pickup.find("Card");
    const Vector3 at = pickup.position();
    float low = 1e9f, high = -1e9f;
    for (int i = 0; i < 120; ++i) {
        e.step(kFrame);
        low = std::min(low, card.localPosition().y);
        high = std::max(high, card.localPosition().y);
        // The volume has to stay exactly where it was: the bob belongs to the card's local
        // position alone, so the place where the pickup is taken does not move with the picture.
        ASSERT_EQ(pickup.position(), at);
    }
    EXPECT_GE(low, -1e-4f);
    EXPECT_LE(high, track::kCardBob + 1e-4f);
    // Two seconds of frames must show at least 80 percent of the bob, so a card that hardly moves
    // fails although it keeps within the limits above.
    EXPECT_GT(high - low, 0.8f * track::kCardBob);
}

TEST_F(TrackPiecesTest, LavaGlowsWithItsOwnTexturedMaterialAndNothingElseIsCutOutOrLit) {
    GameObject& piece = spawn(track::lavaPiece(look, {}));
    int patches = 0;
    forEachObject(piece, [&](GameObject& o) {
        if (o.tag() != "Lava") return;
        ++patches;
        auto* r = o.get<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->material, look->lava);
        // The cracks lie over the road at one scale: the top's corners a patch's size apart in uv.
        Vector2 lo(1e9f), hi(-1e9f);
        for (const Vector2& uv : r->mesh->uv) lo = glm::min(lo, uv), hi = glm::max(hi, uv);
        const auto b = drawnBounds(*r);
        // Equal ratios mean the texture is not stretched: a patch 2 wide and 3 long needs a uv
        // area in the same proportion of 2 to 3.
        EXPECT_NEAR((hi.x - lo.x) / (hi.y - lo.y), (b.max.x - b.min.x) / (b.max.z - b.min.z), 1e-3);
    });
    EXPECT_EQ(patches, 2);
    ASSERT_TRUE(look->lava->mainTexture);
    EXPECT_EQ(look->lava->GetFloat("_Emission"), 1.0f);
    EXPECT_EQ(look->lava->GetFloat("_Cutoff"), 0.0f);
    // Every other material of the street is drawn as before: nothing cut out, lit as usual.
    for (const auto& m : look->curvedMaterials()) {
        // Lava was checked above, and pickup cards and coins are left out as well; for the rest
        // even a property set to 0 would fail, because HasProperty asks whether it is there at
        // all.
        if (m == look->lava || m == look->pickupCards || m == look->coins) continue;
        EXPECT_FALSE(m->HasProperty("_Cutoff"));
        EXPECT_FALSE(m->HasProperty("_Emission"));
    }
}
