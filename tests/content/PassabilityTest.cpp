// Every obstacle piece leaves a way through at every speed a run reaches: the bot runs a street made
// of that one piece, copy after copy, at each speed of the run's ramp, from the start's to the last a
// run can reach; and a street of every piece after every other, at the slowest and the fastest of them.
#include "content/TrackPieces.h"
#include "run/Controller.h"
#include "run/RunTuning.h"
#include "support/BotDrive.h"
#include "world/Generation.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace {

// The window counts no frame as longer than this: the frame in which Distance grows the most.
constexpr float kLongestFrame = 0.1f;

// The speeds of the ramp, stepped as the controller steps them, for as long as a run's Distance still
// grows: on a ride, in the longest frames, it grows in the largest steps and so counts the furthest
// before a step is too small to change it. Each speed once, the top speed last if it is reached.
std::vector<float> reachableSpeeds() {
    std::vector<float> speeds{tuning::startSpeed};
    float distance = 0, nextStep = tuning::firstStep, speed = tuning::startSpeed;
    while (speed < tuning::topSpeed) {
        const float before = distance;
        distance += tuning::distanceGained(speed, tuning::rideBonus, kLongestFrame);
        if (distance == before) break;
        if (distance > nextStep) {
            speed = std::min(speed + tuning::speedStep, tuning::topSpeed);
            nextStep *= 2;
            speeds.push_back(speed);
        }
    }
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

TEST(RunSpeeds, TheRampStepsUpUntilTheDistanceStopsCounting) {
    const auto speeds = reachableSpeeds();
    ASSERT_GE(speeds.size(), 12u);  // at least the steps at 2.5, 5, ..., 2560
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i] - speeds[i - 1], tuning::speedStep, 1e-4);
    EXPECT_LE(speeds.back(), tuning::topSpeed);
    const auto seq = everyPairOnce(4);
    EXPECT_EQ(seq.size(), 17u);
}

// Under the sanitizers a run costs many times more: they check the slowest, a middle and the fastest
// speed, and the normal build checks every one.
static std::vector<float> speedsToCheck() {
    auto all = reachableSpeeds();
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
    for (float speed : {reachableSpeeds().front(), reachableSpeeds().back()}) {
        const std::string failure = runStreet(street, speed, street.pieces.size());
        EXPECT_TRUE(failure.empty()) << failure;
    }
}
