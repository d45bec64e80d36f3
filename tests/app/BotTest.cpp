// The autoplay bot as the game sees it: a finger that swipes, sees no further than it should, reacts
// no sooner than a player could, and plays the same run again from the same seed and the same frames.
#include "app/AppSupport.h"
#include "app/Bot.h"
#include "app/Session.h"
#include "support/BotDrive.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct Fed {
    long long frame;
    Bot::Pointer p;
};

// Runs the bot for `frames` frames, keeping what it fed; `before` runs before each frame.
std::vector<Fed> feedFrames(HeadlessGame& game, Bot& bot, int frames, const std::function<void(int)>& before = {}) {
    std::vector<Fed> fed;
    for (int f = 1; f <= frames; ++f) {
        if (before) before(f);
        for (const Bot::Pointer& p : bot.beforeFrame(game.scene(), game.dt())) {
            fed.push_back({f, p});
            switch (p.kind) {
            case Bot::PointerKind::Down: Input::pointerDown(p.x, p.y); break;
            case Bot::PointerKind::Move: Input::pointerMove(p.x, p.y); break;
            case Bot::PointerKind::Up: Input::pointerUp(p.x, p.y); break;
            }
        }
        game.step();
    }
    return fed;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Bot, SwipesAsAFingerDoesOneFrameAtATime) {
    REQUIRE_COLLISIONS();
    HeadlessGame game{{.track = Track::Normal}};
    Bot bot;
    const auto fed = feedFrames(game, bot, 60 * 40);
    ASSERT_FALSE(RunState::iDie);
    ASSERT_GT(bot.swipes(), 10);

    const float threshold = float(game.options.screenWidth) / 15;
    size_t i = 0;
    int swipes = 0;
    while (i < fed.size()) {
        // A press, two moves short of the threshold, the move past it, the release: frame after frame.
        ASSERT_LE(i + 5, fed.size());
        const Fed& down = fed[i];
        ASSERT_EQ(down.p.kind, Bot::PointerKind::Down) << "frame " << down.frame;
        for (int k = 1; k <= 4; ++k) {
            const Fed& e = fed[i + size_t(k)];
            EXPECT_EQ(e.frame, down.frame + k);
            EXPECT_EQ(e.p.kind, k < 4 ? Bot::PointerKind::Move : Bot::PointerKind::Up);
            const float travel = glm::length(Vector2(e.p.x - down.p.x, e.p.y - down.p.y));
            if (k < 3) EXPECT_LT(travel, threshold);
            else EXPECT_GT(travel, threshold);
        }
        i += 5;
        ++swipes;
    }
    EXPECT_EQ(swipes, bot.swipes());
}

TEST(Bot, SeesNoFurtherThanItsViewAndReactsNoSoonerThanItsReaction) {
    REQUIRE_COLLISIONS();
    // A wall drops into the middle lane 12 units ahead of the runner on a flat street.
    for (float view : {40.0f, 6.0f}) {
        SCOPED_TRACE(view);
        HeadlessGame game;
        Bot bot(Bot::Settings{.view = view});
        game.run(seconds(6));  // the zombie has fallen back
        const float z = game.player().position().z;
        GameObject& wall = game.addBox("Obstracles", {-1, 0, z + 12}, {1, 2.5f, z + 13});
        // Game time as each frame begins, and when the wall first stood within the bot's view.
        std::vector<double> startOf{0};
        double inView = -1;
        const auto fed = feedFrames(game, bot, 60 * 4, [&](int) {
            startOf.push_back(Time::time);
            const float ahead = wall.get<BoxCollider>()->bounds().min.z - game.player().position().z;
            if (inView < 0 && ahead <= view) inView = Time::time;
        });
        ASSERT_FALSE(fed.empty());
        const double reacted = startOf[size_t(fed.front().frame)] - inView;
        EXPECT_GE(reacted, 0.15 - 1e-6);
        EXPECT_LT(reacted, 0.3);
        EXPECT_FALSE(RunState::iDie);
        EXPECT_GT(game.player().position().z, z + 13);
    }
}

TEST(Bot, TheSameSeedAndTheSameFramesGiveTheSameRunAndItsRecordingReplaysIt) {
    REQUIRE_COLLISIONS();
    TempDir dir;
    const std::string bin = LANERUN_BINARY;
    auto sim = [&](const std::string& args, const std::string& out) {
        const std::string cmd = bin + " sim --seconds 40 --seed 5 " + args + " >" + dir.path() + "/" + out + " 2>/dev/null";
        return std::system(cmd.c_str());
    };
    const std::string a = dir.path() + "/a.csv", b = dir.path() + "/b.csv", c = dir.path() + "/c.csv";
    const std::string rec = dir.path() + "/bot.jsonl";
    ASSERT_EQ(sim("--bot --trace " + a + " --record " + rec, "a.json"), 0);
    ASSERT_EQ(sim("--bot --trace " + b, "b.json"), 0);
    ASSERT_EQ(sim("--input " + rec + " --trace " + c, "c.json"), 0);

    const std::string trace = slurp(a);
    EXPECT_GT(trace.size(), 2400u * 60);
    EXPECT_EQ(slurp(b), trace) << "the bot twice";
    EXPECT_EQ(slurp(c), trace) << "the bot's recording";
    const auto summary = nlohmann::json::parse(slurp(dir.path() + "/a.json"));
    EXPECT_FALSE(summary["died"].get<bool>());
    EXPECT_EQ(nlohmann::json::parse(slurp(dir.path() + "/c.json"))["distance"], summary["distance"]);

    // Every frame is in the recording with its time; the bot's swipes are in it too.
    std::ifstream in(rec);
    int lines = 0, downs = 0;
    for (std::string l; std::getline(in, l); ++lines) {
        const auto j = nlohmann::json::parse(l);
        EXPECT_TRUE(j.contains("dt"));
        downs += j["pointer"] == "down";
    }
    EXPECT_GE(lines, 2400);
    EXPECT_GT(downs, 5);
}

TEST(Bot, AsADemoItStartsARunFromTheMenuAndAnotherAfterGameOver) {
    REQUIRE_COLLISIONS();
    resetGameState();
    SimOptions o;
    o.scene = "start";
    o.seconds = 120;
    Session session(o);
    Bot bot(Bot::Settings{.playOn = {"PlayButton", "RestartButton"}});
    auto play = [&](double secs, const std::function<bool()>& until) {
        for (int f = 0; f < int(secs * 60) && !until(); ++f) {
            for (const Bot::Pointer& p : bot.beforeFrame(session.engine().scene(), 1.0f / 60)) {
                if (p.kind == Bot::PointerKind::Down) Input::pointerDown(p.x, p.y);
                else if (p.kind == Bot::PointerKind::Up) Input::pointerUp(p.x, p.y);
                else Input::pointerMove(p.x, p.y);
            }
            session.step();
        }
    };
    play(20, [&] { return session.engine().activeSceneName() == "main" && RunState::Distance > 5; });
    EXPECT_EQ(bot.taps(), 1);
    EXPECT_GT(RunState::Distance, 5);

    // A run that ends: game over, then the next run on a fresh scene.
    Ref<GameObject> firstRunner = session.engine().scene().findWithTag("Player");
    RunState::iDie = true;
    play(20, [&] { return !firstRunner; });
    EXPECT_FALSE(firstRunner);
    EXPECT_EQ(bot.taps(), 2);
    play(3, [] { return false; });
    EXPECT_FALSE(RunState::iDie);
    EXPECT_GT(RunState::Distance, 1);
    EXPECT_LT(RunState::Distance, 5);
}
