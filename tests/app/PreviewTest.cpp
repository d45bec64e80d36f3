// Previews for a designer: a run that starts on a chosen track piece, and saved values set before the
// scene starts.
#include "app/Options.h"
#include "app/Session.h"
#include "content/Characters.h"
#include "content/TrackPieces.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ShopMenu.h"
#include "world/Generation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SimOptions preview(std::string piece, std::vector<std::string> prefs) {
    SimOptions o;
    o.seed = 3;
    o.ads = "off";
    o.piece = std::move(piece);
    o.prefs = std::move(prefs);
    return o;
}

// The message of the SessionError the options make (exit code 2), or "" when they make none.
std::string refusal(const SimOptions& o) {
    try {
        Session session(o);
    } catch (const SessionError& e) {
        EXPECT_EQ(e.exitCode, 2);
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Preview, TheStreetStartsWithTheChosenPieceAfterItsFloor) {
    for (const char* name : {"MammothPiece", "BoomGatesPiece"}) {
        SCOPED_TRACE(name);
        Session session(preview(name, {}));
        session.step();
        const Generation* street = session.engine().scene().findObjectOfType<Generation>();
        ASSERT_NE(street, nullptr);
        ASSERT_GE(street->obstracles.size(), 3u);
        auto piece = std::next(street->obstracles.begin(), 2);  // after the two floor pieces
        ASSERT_TRUE(*piece);
        EXPECT_EQ((*piece)->name(), std::string(name));
    }
    // Every piece of the street can be asked for.
    const auto names = track::obstaclePieceNames(track::makeStreetLook());
    EXPECT_EQ(names.size(), track::obstaclePieces(track::makeStreetLook()).size());
    for (const std::string& name : names) EXPECT_TRUE(track::obstaclePieceNamed(track::makeStreetLook(), name)) << name;
}

TEST(Preview, SavedValuesAreThereWhenTheSceneStarts) {
    Session session(preview("", {"Player=8", "Coins=1234", "HighScore=12.5"}));
    session.step();
    EXPECT_EQ(ProtectedPrefs::GetInt("Player"), 8);
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), 1234);
    EXPECT_FLOAT_EQ(ProtectedPrefs::GetFloat("HighScore"), 12.5f);
    // The run's runner wears the character's look: 8 has the cane and the cap.
    const ShopMenu* look = session.engine().scene().findObjectOfType<ShopMenu>();
    ASSERT_NE(look, nullptr);
    ASSERT_TRUE(look->kruk && look->cap);
    EXPECT_TRUE(look->kruk->activeSelf());
    EXPECT_TRUE(look->cap->activeSelf());
}

TEST(Preview, AnUnknownPieceOrKeyOrAnUnreadableValueIsRefusedByName) {
    struct Case {
        const char* piece;
        const char* pref;
        const char* says;
    };
    const Case cases[] = {
        {"Nope", "", "--piece Nope: no such obstacle piece; the pieces are BarrierPiece,"},
        {"", "Plyer=3", "--pref Plyer=3: Plyer is not one of the game's saved keys"},
        {"", "Player", "--pref Player: expected KEY=VALUE"},
        {"", "Player=eight", "--pref Player=eight: Player is saved as a 32-bit integer"},
        {"", "HighScore=1,5x", "--pref HighScore=1,5x: HighScore is saved as a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const std::string said = refusal(
            preview(c.piece, *c.pref ? std::vector<std::string>{c.pref} : std::vector<std::string>{}));
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}
