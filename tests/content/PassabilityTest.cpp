// Every obstacle piece leaves a way through at every speed a run reaches: the bot runs a street made
// of that one piece, copy after copy, at each speed from the start's to the one at distance 5000; and
// a street of every piece after every other, at the slowest and the fastest of them.
#include "content/TrackPieces.h"
#include "run/Controller.h"
#include "support/BotDrive.h"
#include "world/Generation.h"

#include <fmt/format.h>

#include <memory>

namespace {

// 3.5 at the start and 0.4 more each time the distance passes 2.5, 5, 10, 20, ...
std::vector<float> runSpeedsUpTo(float distance) {
    std::vector<float> speeds{3.5f};
    for (float d = 2.5f; d < distance; d *= 2) speeds.push_back(speeds.back() + 0.4f);
    return speeds;
}

// Each ordered pair of 0..n-1 once, as neighbours in a cycle (a de Bruijn sequence of order 2).
std::vector<int> everyPairOnce(int n) {
    std::vector<int> seq, a(3, 0);
    std::function<void(int, int)> db = [&](int t, int p) {
        if (t > 2) {
            if (2 % p == 0) seq.insert(seq.end(), a.begin() + 1, a.begin() + p + 1);
            return;
        }
        a[size_t(t)] = a[size_t(t - p)];
        db(t + 1, p);
        for (int j = a[size_t(t - p)] + 1; j < n; ++j) {
            a[size_t(t)] = j;
            db(t + 1, t);
        }
    };
    db(1, 1);
    seq.push_back(seq.front());  // close the cycle
    return seq;
}

struct Street {
    std::string name;
    std::vector<Template> pieces;  // laid down in this order, again and again
};

// The run scene with the street's obstacle pieces after the two floor pieces, the runner held at
// `speed`. Returns a failure message, or nothing when the runner got past `count` pieces alive.
std::string runStreet(const Street& street, float speed, size_t count) {
    HeadlessGame game{{.track = Track::Normal}};
    auto next = std::make_shared<size_t>(0);
    const std::vector<Template> pieces = street.pieces;
    Generation& generation = *game.scene().findObjectOfType<Generation>();
    generation.obstraclePrefs = {[pieces, next](Scene& s) -> GameObject& { return pieces[(*next)++ % pieces.size()](s); }};
    game.step();
    Controller::speed = speed;
    game.controller().speedAddDistance = 1e9f;

    const float end = track::kObstacleLength * float(2 + count);
    Bot bot;
    const bool passed = driveWithBot(game, bot, [&] { return game.player().position().z > end; });
    if (passed) return {};
    const Vector3 at = game.player().position();
    const float into = at.z / track::kObstacleLength - 2;
    const size_t index = into < 0 ? 0 : size_t(into) % pieces.size();
    return fmt::format("{} at speed {:.1f}: {} at z {:.2f} (x {:.2f}, y {:.2f}), {:.2f} into piece {}", street.name, speed,
                       Controller::iDie ? "died" : "stuck", at.z, at.x, at.y, into, index);
}

class Passability : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_COLLISIONS(); }
    track::Look look = track::makeStreetLook();
};

}  // namespace

TEST(RunSpeeds, StepUpToTheSpeedAtDistance5000) {
    const auto speeds = runSpeedsUpTo(5000);
    ASSERT_EQ(speeds.size(), 12u);  // steps at 2.5, 5, ..., 2560
    EXPECT_NEAR(speeds.back(), 7.9f, 1e-4);
    const auto seq = everyPairOnce(4);
    EXPECT_EQ(seq.size(), 17u);
}

// Under the sanitizers a run costs many times more: they check the slowest, a middle and the fastest
// speed, and the normal build checks every one.
static std::vector<float> speedsToCheck() {
    auto all = runSpeedsUpTo(5000);
#if defined(__SANITIZE_ADDRESS__)
    return {all.front(), all[all.size() / 2], all.back()};
#else
    return all;
#endif
}

TEST_F(Passability, TheBotPassesEveryPieceAgainAndAgainAtEverySpeed) {
    const auto pieces = track::obstaclePieces(look);
    std::vector<std::string> names;
    {
        Engine e;
        for (const Template& t : pieces) names.push_back(e.scene().spawn(t).name());
    }
    for (float speed : speedsToCheck())
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::string failure = runStreet({names[i], {pieces[i]}}, speed, 4);
            EXPECT_TRUE(failure.empty()) << failure;
        }
}

TEST_F(Passability, TheBotPassesEveryPieceAfterEveryOther) {
    const auto all = track::obstaclePieces(look);
    Street street{"every pair", {}};
    for (int i : everyPairOnce(int(all.size()))) street.pieces.push_back(all[size_t(i)]);
    for (float speed : {3.5f, 7.9f}) {
        const std::string failure = runStreet(street, speed, street.pieces.size());
        EXPECT_TRUE(failure.empty()) << failure;
    }
}
