// The game against its server: a real lanerun-server process on a free loopback port, started by
// the test; runs recorded in a play session from the menu (the menu's clock and random draws before
// them), sent, verified by the server's replay and ranked; the outbox across restarts; watching a
// ranked run; the daily gift on the server's date.
#include "app/RunRecord.h"
#include "app/RunReplay.h"
#include "app/RunSession.h"
#include "app/Session.h"
#include "content/GameServicePanels.h"
#include "meta/DailyGift.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ServerClient.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"
#include "platform/services/Clock.h"
#include "platform/services/GameService.h"
#include "platform/services/Http.h"
#include "platform/store/SettingsStore.h"
#include "run/RunState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One lanerun-server on a free loopback port with a data dir of its own; stopped when destroyed.
class TestServer {
public:
    TestServer() {
        char tmpl[] = "/tmp/lanerun-client-test-XXXXXX";
        dir_ = mkdtemp(tmpl);
        const std::string portFile = dir_ + "/port";
        pid_ = fork();
        if (pid_ == 0) {
            const std::string log = dir_ + "/server.log";
            if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
            const std::string data = dir_ + "/data";
            execl(LANERUN_SERVER_BINARY, LANERUN_SERVER_BINARY, "serve", "--port", "0", "--port-file", portFile.c_str(),
                  "--data-dir", data.c_str(), "--workers", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 3000 && port_ == 0; ++i) {
            std::ifstream in(portFile);
            if (!(in >> port_)) port_ = 0;
            if (port_ == 0) std::this_thread::sleep_for(10ms);
        }
    }
    ~TestServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool up() const { return port_ != 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A GET of the API, waited for.
    nlohmann::json get(const std::string& path) const {
        auto r = HttpRequest::start(url() + path, 10);
        for (int i = 0; i < 1000 && !r->isDone(); ++i) std::this_thread::sleep_for(10ms);
        return nlohmann::json::parse(r->text(), nullptr, false);
    }
    long long submissions() const {
        long long n = 0;
        const nlohmann::json stats = get("/api/stats");
        for (const char* k : {"queued", "running", "ranked", "rejected"})
            if (stats.contains(k) && stats[k].is_number_integer()) n += stats[k].get<long long>();
        return n;
    }

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// A play session from the menu: a tap on PLAY, the bot running, and the run left from the pause
// panel, with the run session recording and a server client (when given an address).
struct Play {
    explicit Play(const std::string& serverUrl, const std::string& dataDir = {}) {
        SimOptions o;
        o.scene = "start";
        o.seed = 77;
        o.bot = true;
        o.ads = "off";
        o.frames = 60 * 60;
        o.common.dataDir = dataDir;
        o.presses = {"PlayButton@1", "PauseButton@9", "MainMenuButton@9.5"};
        session = std::make_unique<Session>(o);
        if (!serverUrl.empty()) {
            client = std::make_unique<ServerClient>(ServerClient::Config{.url = serverUrl, .dataDir = session->dataDir()});
            ServerClient::makeCurrent(client.get());
        }
        runs = std::make_unique<RunSession>(session->engine(), RunSession::Config{.nextSeed = [] { return 20270103u; }});
        Input::pointerObserver = [this](int kind, float x, float y) { runs->pointer(kind, x, y); };
        session->beforeEngineStep = [this](float dt) { return runs->beforeStep(dt); };
    }
    ~Play() {
        Input::pointerObserver = nullptr;
        runs.reset();
        ServerClient::makeCurrent(nullptr);
    }
    // Runs frames until `done` or the session's end.
    void until(const std::function<bool()>& done) {
        while (!done() && session->step()) {}
    }
    // Polls the client (frames standing still in the menu are not needed) until `done`, for at most `limit`.
    void wait(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            client->poll();
            std::this_thread::sleep_for(20ms);
        }
    }
    std::unique_ptr<Session> session;
    std::unique_ptr<ServerClient> client;
    std::unique_ptr<RunSession> runs;
};

// A run recorded once for the tests that need one: what the play session above hands over.
const std::string& recordedRun() {
    static const std::string run = [] {
        Play p("");
        std::string json;
        p.runs->onRun = [&](const RunRecord& r) { json = r.toJson().dump(); };
        p.until([&] { return !json.empty(); });
        return json;
    }();
    return run;
}

}  // namespace

TEST(ServerClient, ARunPlayedFromTheMenuIsSentVerifiedAndRankedAndItsBoardShowsIt) {
    TestServer server;
    ASSERT_TRUE(server.up());
    Play p(server.url());
    p.until([&] { return p.runs->runsRecorded() == 1; });
    ASSERT_EQ(p.runs->runsRecorded(), 1);
    EXPECT_EQ(p.client->queued(), 1);
    p.wait([&] { return !p.client->sent().empty() && p.client->sent().back().state == "ranked"; });
    ASSERT_EQ(p.client->sent().size(), 1u);
    EXPECT_EQ(p.client->sent().back().state, "ranked") << p.client->sent().back().reason;
    EXPECT_EQ(p.client->queued(), 0);
    EXPECT_FALSE(p.client->lastRefused());
    EXPECT_GT(p.client->sent().back().distance, 2);  // the bot ran for some seconds

    // The account's token is in the store, enciphered as every value; and the run left the menu
    // no saved key of it.
    EXPECT_FALSE(p.client->account().empty());
    const nlohmann::json run = server.get("/api/runs/" + std::to_string(p.client->sent().back().submission));
    ASSERT_TRUE(run.is_object());
    EXPECT_FALSE(run["run"]["settings"]["saved"].contains(ServerClient::kTokenKey));

    p.client->refreshBoard(ServerClient::Period::Today);
    p.wait([&] { return p.client->board(ServerClient::Period::Today).loaded; });
    const ServerClient::Board& today = p.client->board(ServerClient::Period::Today);
    ASSERT_EQ(today.top.size(), 1u);
    EXPECT_EQ(today.top[0].account, p.client->account());
    ASSERT_TRUE(today.player);
    EXPECT_EQ(today.player->rank, 1);
}

TEST(ServerClient, RunsKeptWhileOfflineAreSentOnceTheServerAnswersAndNeverAgain) {
    const std::string& run = recordedRun();
    ASSERT_FALSE(run.empty());
    TempDir data;
    {
        // Nothing listens here: the run waits in the outbox, on disk.
        ServerClient offline({.url = "http://127.0.0.1:1", .dataDir = data.path(), .retrySeconds = 0.05});
        offline.submit(run, 1);
        for (int i = 0; i < 100; ++i) {
            offline.poll();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(offline.queued(), 1);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path() + "/outbox"), fs::directory_iterator()), 1);

    TestServer server;
    ASSERT_TRUE(server.up());
    {
        ServerClient later({.url = server.url(), .dataDir = data.path()});
        EXPECT_EQ(later.queued(), 1);  // kept across the restart
        for (int i = 0; i < 3000 && (later.queued() > 0 || later.sent().empty()); ++i) {
            later.poll();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(later.queued(), 0);
        ASSERT_EQ(later.sent().size(), 1u);
    }
    // A third start has nothing left to send; the server holds the run once.
    ServerClient again({.url = server.url(), .dataDir = data.path()});
    EXPECT_EQ(again.queued(), 0);
    for (int i = 0; i < 50; ++i) {
        again.poll();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(server.submissions(), 1);
    EXPECT_TRUE(fs::is_empty(data.path() + "/outbox"));
}

TEST(RunSession, ARunWithAnAdvertOverItsPauseReplaysToItsClaim) {
    // Adverts ready at once: the pause brings up a video that closes itself a second later, while
    // the bot's swipes go on; the advert took them, and the replay, which has no advert, never sees them.
    SimOptions o;
    o.scene = "start";
    o.seed = 5;
    o.bot = true;
    o.frames = 60 * 20;
    o.presses = {"PlayButton@1", "PauseButton@6", "ContinueButton@8.5", "PauseButton@11", "MainMenuButton@13"};
    Session session(o);
    RunSession runs(session.engine(), {.nextSeed = [] { return 99u; }});
    Input::pointerObserver = [&](int kind, float x, float y) { runs.pointer(kind, x, y); };
    bool advertSeen = false;
    session.beforeEngineStep = [&](float dt) {
        advertSeen = advertSeen || session.engine().ads().overlayShowing();
        return runs.beforeStep(dt);
    };
    std::shared_ptr<RunRecord> run;
    runs.onRun = [&](const RunRecord& r) { run = std::make_shared<RunRecord>(RunRecord::fromJson(r.toJson())); };
    while (!run && session.step()) {}
    Input::pointerObserver = nullptr;
    ASSERT_TRUE(run);
    EXPECT_TRUE(advertSeen);
    const Verdict v = verifyRun(run);
    EXPECT_TRUE(v.ranked) << v.reason << ": claimed " << run->claimDistance << " and " << run->claimCoins << ", replayed "
                          << v.replay.distance << " and " << v.replay.coins;
}

// With no server and no hook to take them, runs start afresh (the clock from 0) but nothing of them is
// written down: a long run would otherwise hold its whole script in memory for nobody.
TEST(RunSession, ARunNobodyTakesStartsAfreshButIsNotRecorded) {
    Play p("");
    std::optional<double> clockAtTheRunsStart;
    auto step = p.session->beforeEngineStep;
    p.session->beforeEngineStep = [&](float dt) {
        if (p.session->player() && !clockAtTheRunsStart) clockAtTheRunsStart = Time::time;
        return step(dt);
    };
    p.until([&] { return p.session->engine().activeSceneName() == "start" && clockAtTheRunsStart; });
    ASSERT_TRUE(clockAtTheRunsStart);
    EXPECT_LT(*clockAtTheRunsStart, 0.1);  // about a second into the session, the run's clock starts at 0
    EXPECT_EQ(p.runs->runsRecorded(), 0);
}

// What a run's start does not reset carries over from the run before: a run left mid-roll makes the
// next one start with the roll asked for (the runner is still landing on the run's first frame, so it
// is taken as a fast drop). The record says so, and its replay starts the same way.
TEST(RunSession, ARollLeftOverFromTheRunBeforeReachesTheNextRunAndItsReplay) {
    SimOptions o;
    o.scene = "start";
    o.seed = 5;
    o.ads = "off";
    o.frames = 60 * 8;
    o.presses = {"PlayButton@1", "PauseButton@4", "MainMenuButton@4.5"};
    Session session(o);
    RunSession runs(session.engine(), {.nextSeed = [] { return 99u; }});
    Input::pointerObserver = [&](int kind, float x, float y) { runs.pointer(kind, x, y); };
    RunState::iRoll = true;  // as a run that ended during a roll leaves it
    std::optional<bool> rollAtTheRunsStart;
    session.beforeEngineStep = [&](float dt) {
        if (session.player() && !rollAtTheRunsStart) rollAtTheRunsStart = RunState::iRoll;
        return runs.beforeStep(dt);
    };
    std::shared_ptr<RunRecord> run;
    runs.onRun = [&](const RunRecord& r) { run = std::make_shared<RunRecord>(RunRecord::fromJson(r.toJson())); };
    while (!run && session.step()) {}
    Input::pointerObserver = nullptr;
    ASSERT_TRUE(run);
    EXPECT_EQ(rollAtTheRunsStart, true);
    EXPECT_TRUE(run->carried.iRoll);
    EXPECT_FALSE(run->carried.iJump);

    // Whether the replay's run starts with a roll asked for, taken on its first frame.
    auto rollTakenAtItsStart = [](std::shared_ptr<const RunRecord> r) {
        SimOptions replay;
        replay.run = std::move(r);
        Session s(replay);
        const bool asked = RunState::iRoll;
        s.step();
        return asked && !RunState::iRoll;
    };
    EXPECT_TRUE(rollTakenAtItsStart(run));
    auto fresh = std::make_shared<RunRecord>(*run);
    fresh->carried = {};
    EXPECT_FALSE(rollTakenAtItsStart(fresh));
    const Verdict v = verifyRun(run);
    EXPECT_TRUE(v.ranked) << v.reason << ": claimed " << run->claimDistance << " and " << run->claimCoins << ", replayed "
                          << v.replay.distance << " and " << v.replay.coins;
}

TEST(ServerClient, ARunTheServerRefusesIsNotSentAgainAndIsSaidRefused) {
    TestServer server;
    ASSERT_TRUE(server.up());
    nlohmann::json run = nlohmann::json::parse(recordedRun());
    TempDir data;
    ServerClient client({.url = server.url(), .dataDir = data.path()});
    // A raised claim: taken, replayed, rejected.
    nlohmann::json raised = run;
    raised["claim"]["distance"] = run["claim"]["distance"].get<double>() + 100;
    client.submit(raised.dump(), 500);
    // Another build: refused at once.
    nlohmann::json foreign = run;
    foreign["seed"] = 1;
    foreign["build"] = "lanerun-0000000000000000";
    client.submit(foreign.dump(), 600);
    for (int i = 0; i < 3000 && (client.sent().size() < 2 || client.sent().front().state == "queued" ||
                                 client.sent().front().state == "running");
         ++i) {
        client.poll();
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(client.sent().size(), 2u);
    EXPECT_EQ(client.sent()[0].state, "rejected");
    EXPECT_EQ(client.sent()[0].reason, "distance");
    EXPECT_EQ(client.sent()[1].state, "refused");
    ASSERT_TRUE(client.lastRefused());
    EXPECT_EQ(client.lastRefused()->distance, 600);
    EXPECT_EQ(client.queued(), 0);
    // What became of them is kept too.
    ServerClient later({.url = server.url(), .dataDir = data.path()});
    ASSERT_TRUE(later.lastRefused());
    EXPECT_EQ(later.lastRefused()->state, "refused");
}

// A tap on the centre of a shown button, seen in the next frame.
bool tap(Session& s, const std::string& name) {
    GameObject* o = s.engine().scene().findByName(name);
    const UIRect* r = o && o->activeInHierarchy() ? o->get<UIRect>() : nullptr;
    if (!r) return false;
    const Rect at = r->screenRect();
    Input::pointerDown(at.x + at.width / 2, at.y + at.height / 2);
    Input::pointerUp(at.x + at.width / 2, at.y + at.height / 2);
    return true;
}

const GameObject* descendant(const GameObject& o, const std::string& name) {
    for (const GameObject* c : o.children()) {
        if (c->name() == name) return c;
        if (const GameObject* d = descendant(*c, name)) return d;
    }
    return nullptr;
}

// The text of a raised label inside a button.
std::string textOf(Session& s, const std::string& button, const std::string& label) {
    const GameObject* o = s.engine().scene().findByName(button);
    const GameObject* l = o ? descendant(*o, label) : nullptr;
    const GameObject* t = l ? l->child("Text") : nullptr;
    const Text* text = t ? t->get<Text>() : nullptr;
    return text ? text->text : "";
}

TEST(ServerClient, TheLeadersPanelShowsTheBoardAndATapOnARunWatchesTheVerifiedRunLeavingThePlayersSavesAlone) {
    TestServer server;
    ASSERT_TRUE(server.up());
    Play p(server.url());
    p.until([&] { return p.runs->runsRecorded() == 1; });
    p.wait([&] { return !p.client->sent().empty() && p.client->sent().back().state == "ranked"; });
    ASSERT_EQ(p.client->sent().back().state, "ranked");
    const double verified = p.client->sent().back().distance;
    // Back in the menu: the player's own saves and leaders list as they stand.
    p.until([&] { return p.session->engine().activeSceneName() == "start"; });
    for (int i = 0; i < 30; ++i) p.session->step();
    const std::int32_t coins = ProtectedPrefs::GetInt("Coins");
    const auto leaders = GameService::current().topScores("CgkIlanerunELB0000").size();

    // LEADERS opens on the server's board of all time: the run, the player's own.
    ASSERT_TRUE(tap(*p.session, "AchievementsButton"));
    for (int i = 0; i < 20; ++i) p.session->step();
    ASSERT_TRUE(tap(*p.session, "LeadersButton"));
    auto shown = [&] {
        GameObject* row = p.session->engine().scene().findByName("Board1");
        return row && row->activeInHierarchy();
    };
    for (int i = 0; i < 2000 && !shown(); ++i) {
        p.session->step();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(shown());
    EXPECT_EQ(textOf(*p.session, "Board1", "Rank"), "1");
    EXPECT_EQ(textOf(*p.session, "Board1", "Name"), "You");
    EXPECT_EQ(textOf(*p.session, "Board1", "Score"), std::to_string(gameservice::runScore(float(verified))));
    const GameObject* second = p.session->engine().scene().findByName("Board2");
    EXPECT_TRUE(!second || !second->activeInHierarchy());  // one run on the board, one row

    // A tap on it downloads the run and plays it in the run scene, with the label and a way out.
    double distance = -1;
    bool sawLabel = false;
    p.session->beforeEngineStep = [&](float dt) {
        const float d = p.runs->beforeStep(dt);
        if (p.runs->watching() && p.session->engine().activeSceneName() == "main") {
            distance = RunState::Distance;
            sawLabel = sawLabel || p.session->engine().scene().findByName("WatchLabel") != nullptr;
        }
        return d;
    };
    ASSERT_TRUE(tap(*p.session, "Board1"));
    for (int i = 0; i < 2000 && !p.runs->watching(); ++i) {
        p.session->step();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(p.runs->watching());
    p.until([&] { return !p.runs->watching(); });
    EXPECT_FALSE(p.runs->watching());
    EXPECT_TRUE(sawLabel);
    EXPECT_NEAR(roundedDistance(distance), verified, 1e-6);
    p.until([&] { return p.session->engine().activeSceneName() == "start"; });
    EXPECT_EQ(ProtectedPrefs::GetInt("Coins"), coins);
    EXPECT_EQ(GameService::current().topScores("CgkIlanerunELB0000").size(), leaders);
    EXPECT_EQ(p.runs->runsRecorded(), 1);  // a watched run is nobody's new run
}

TEST(ServerClient, EXITLeavesAWatchedRunForTheMenu) {
    Play p("");
    std::string json;
    p.runs->onRun = [&](const RunRecord& r) { json = r.toJson().dump(); };
    p.until([&] { return !json.empty(); });
    p.until([&] { return p.session->engine().activeSceneName() == "start"; });
    std::string error;
    ASSERT_TRUE(p.runs->watch({.runJson = json, .name = "Ada", .distance = 0}, error)) << error;
    p.until([&] { return p.session->engine().scene().findByName("WatchExit") != nullptr; });
    const GameObject* label = p.session->engine().scene().findByName("WatchLabel");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(tap(*p.session, "WatchExit"));
    p.until([&] { return p.session->engine().activeSceneName() == "start"; });
    EXPECT_FALSE(p.runs->watching());
    // A run of another build is not shown.
    nlohmann::json other = nlohmann::json::parse(json);
    other["build"] = "lanerun-0000000000000000";
    EXPECT_FALSE(p.runs->watch({.runJson = other.dump(), .name = "Ada", .distance = 0}, error));
    EXPECT_NE(error.find("another version"), std::string::npos) << error;
}

TEST(ServerClient, TheDailyGiftGoesByTheServersDateNotTheDevicesClock) {
    TestServer server;
    ASSERT_TRUE(server.up());
    // The device's clock moved years ahead.
    ServerClient client({.url = server.url(), .dataDir = {}});
    ServerClient::makeCurrent(&client);
    SimOptions o;
    o.scene = "start";
    o.now = "2031-06-15T12:00:00";
    o.frames = 60 * 20;
    Session session(o);
    DailyGift* gift = session.engine().scene().findObjectOfType<DailyGift>();
    ASSERT_NE(gift, nullptr);
    for (int i = 0; i < 1000 && !gift->checkDone() && session.step(); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(gift->checkDone());
    for (int i = 0; i < 10; ++i) session.step();
    EXPECT_TRUE(gift->giftPaid());
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    const DateTime serverToday{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
    const auto saved = Clock::parseLongDate(ProtectedPrefs::GetString("LastGiftDateTime"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->sameDate(serverToday)) << ProtectedPrefs::GetString("LastGiftDateTime");
    ServerClient::makeCurrent(nullptr);
}
