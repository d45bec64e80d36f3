// Track dressing: one coin line per piece, a power-up on about one piece in three, and the air coins
// that only show during a flight on pieces far enough ahead.
#include "world/ObRandom.h"

#include "WorldTestSupport.h"
#include "platform/engine/Engine.h"

namespace {

// Plain pointers do here because the scene keeps these objects and no test destroys one.
struct Piece {
    GameObject* root;
    ObRandom* dressing;
    std::vector<GameObject*> lines, powerUps;
    GameObject* air;
};

// Objects start switched off, so whatever is on after a frame was switched on by the dressing
// script.
GameObject& hidden(Scene& s, const char* name, GameObject& parent) {
    GameObject& o = s.create(name, &parent);
    o.setActive(false);
    return o;
}

// The script's lists are filled before any frame runs, since it makes its choice in its first one.
// The returned vectors keep the same order as the script's, so an index drawn for one fits the
// other.
Piece makePiece(Scene& s, Vector3 at, int lines, int powerUps) {
    Piece p{&s.create("Piece"), nullptr, {}, {}, nullptr};
    p.root->setPosition(at);
    p.dressing = &p.root->add<ObRandom>();
    for (int i = 0; i < lines; ++i) {
        p.lines.push_back(&hidden(s, "CoinLine", *p.root));
        p.dressing->coinLine.push_back(p.lines.back());
    }
    for (int i = 0; i < powerUps; ++i) {
        p.powerUps.push_back(&hidden(s, "Magnet", *p.root));
        p.dressing->powerUp.push_back(p.powerUps.back());
    }
    p.air = &hidden(s, "AirCoins", *p.root);
    p.dressing->airCoin = p.air;
    return p;
}

// Counts each object's own switch, whatever the state of its parent.
int shown(const std::vector<GameObject*>& objs) {
    int n = 0;
    for (auto* o : objs) n += o->activeSelf() ? 1 : 0;
    return n;
}

class ObRandomTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        player = &e.scene().create("Player").withTag("Player");
    }
    Engine e;
    GameObject* player = nullptr;
};

}  // namespace

TEST_F(ObRandomTest, WithoutPowerUpsAPieceShowsOneLineAndDrawsOnce) {
    Random::InitState(7);
    Piece p = makePiece(e.scene(), {0, 0, 0}, 3, 0);
    e.step(kFrame);
    // This draw fixes where the generator stands after dressing. Replaying the seed with a single
    // line draw must give the same number next; an extra draw for power-ups would shift it. The
    // wide range makes a chance match unlikely.
    const int next = Random::Range(0, 1000000);

    Random::InitState(7);
    const int line = Random::Range(0, 3);
    EXPECT_EQ(Random::Range(0, 1000000), next);
    EXPECT_EQ(shown(p.lines), 1);
    EXPECT_TRUE(p.lines[size_t(line)]->activeSelf());
}

TEST_F(ObRandomTest, AboutOnePieceInThreeShowsExactlyOnePowerUp) {
    std::vector<Piece> pieces;
    for (int i = 0; i < 900; ++i) pieces.push_back(makePiece(e.scene(), {0, 0, float(i)}, 2, 4));
    e.step(kFrame);
    int withPowerUp = 0;
    for (const Piece& p : pieces) {
        EXPECT_EQ(shown(p.lines), 1);
        // With at most one power-up shown per piece, adding up the counts below gives the number
        // of pieces that have one.
        EXPECT_LE(shown(p.powerUps), 1);
        withPowerUp += shown(p.powerUps);
    }
    // A third of 900 is 300, with a standard deviation of sqrt(900 * 1/3 * 2/3), about 14. The
    // margin of 60 is over four of those, so chance alone hardly ever fails the test.
    EXPECT_NEAR(withPowerUp, 300, 60);
}

TEST_F(ObRandomTest, AirCoinsShowOnlyInFlightOnPiecesMoreThan28AndLessThan200Away) {
    struct Case {
        const char* what;
        bool fly, plane, visible, shownBefore;
        float distance;
        bool shownAfter;
    };
    // Three rules meet here. In a visible flight coins appear strictly between 28 and 200 and
    // vanish beyond 200; anywhere else they stay as they were. So at exactly 200, or at 10, the
    // state from before decides. Without a flight they are hidden at any distance.
    const Case cases[] = {
        {"flying, far enough", true, false, true, false, 40, true},
        {"plane, far enough", false, true, true, false, 40, true},
        {"too near when cruising starts", true, false, true, false, 20, false},
        {"exactly 28", true, false, true, false, 28, false},
        {"exactly 200", true, false, true, false, 200, false},
        {"exactly 200 keeps what is shown", true, false, true, true, 200, true},
        {"beyond 200 hides", true, false, true, true, 200.5f, false},
        {"still climbing", true, false, false, false, 40, false},
        {"shown ones stay when the piece comes near", true, false, true, true, 10, true},
        {"no flight hides whatever the distance", false, false, true, true, 40, false},
        {"no flight never shows", false, false, true, false, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        fresh.scene().create("Player").withTag("Player");
        Piece p = makePiece(fresh.scene(), {0, 0, c.distance}, 1, 0);
        // makePiece leaves the air coins off, so the starting state is set here, before the only
        // frame.
        p.air->setActive(c.shownBefore);
        // These flags are static and outlast the engine, so every case sets all three and takes
        // nothing over from the one before.
        RunState::iFly = c.fly;
        RunState::iPlane = c.plane;
        RunState::coinIsVisible = c.visible;
        fresh.step(kFrame);
        EXPECT_EQ(p.air->activeSelf(), c.shownAfter);
    }
}

TEST_F(ObRandomTest, APieceWithoutLinesOrPlayerStillDressesQuietly) {
    // The player loses its tag before the first frame, so the script never finds it. At distance
    // 50 in a visible flight the coins would otherwise show.
    player->setTag("Untagged");
    Piece p = makePiece(e.scene(), {0, 0, 50}, 0, 1);
    RunState::iFly = true;
    RunState::coinIsVisible = true;
    for (int i = 0; i < 3; ++i) e.step(kFrame);
    EXPECT_FALSE(p.air->activeSelf());
    RunState::iFly = false;
    // Switched on by hand, so that the last frame proves that the end of a flight hides them even
    // without a player to measure from.
    p.air->setActive(true);
    e.step(kFrame);
    EXPECT_FALSE(p.air->activeSelf());
}
