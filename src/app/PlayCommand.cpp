// lanerun (play): the game in a window, from the first scene of the build list.
#include "app/AppSupport.h"
#include "app/Bot.h"
#include "app/Options.h"
#include "app/RunSession.h"
#include "content/BuildList.h"
#include "content/Pictures.h"
#include "content/TrackPieces.h"
#include "meta/Menu.h"
#include "meta/ServerClient.h"
#include "platform/core/FrameTiming.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/desktop/SdlWindow.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/services/AdsService.h"
#include "platform/services/FirstDay.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

int runPlay(const PlayOptions& o) {
    std::ofstream record;
    if (!o.recordFile.empty()) {
        record.open(o.recordFile);
        if (!record) {
            std::fprintf(stderr, "lanerun: --record %s: cannot be written\n", o.recordFile.c_str());
            return 2;
        }
    }
    Settings settings;
    std::unique_ptr<SettingsStore> saves;
    std::unique_ptr<GameService> games;
    const std::string dataDir = o.common.dataDir.empty() ? defaultDataDir() : o.common.dataDir;
    bool firstDay = false;
    try {
        settings = loadSettings(o.common.configFile);
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        // Read before the store opens: a data dir without saves is a new player's.
        firstDay = FirstDay::isToday(dataDir, Clock::now());
        saves = openSavedState(settings, dataDir);
        games = openGameService(dataDir);
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "lanerun: %s\n", e.what());
        return 2;
    } catch (const SavedStateInUse& e) {
        std::fprintf(stderr, "lanerun: %s\n", e.what());
        return 1;
    }
    Settings::current = &settings;
    Log::verbose = o.verbose;
    // Every launch deals its own tracks and draws unless --seed fixes them.
    const std::uint32_t seed = o.seed ? *o.seed : Random::systemSeed();
    Random::InitState(seed);
    Log::debug(fmt::format("lanerun: seed {}", seed));

    Engine engine;
    // The advertising service follows the shipped settings; the splash starts it.
    engine.ads().configure(adsConfigFrom(settings, firstDay));
    engine.setBuildList(gameBuildList());
    if (engine.buildList().empty()) {
        std::fprintf(stderr, "lanerun: this build has no scenes to play\n");
        Settings::current = nullptr;
        return 1;
    }
    WindowConfig config;
    config.width = o.width;
    config.height = o.height;
    config.fullscreen = o.fullscreen;
    config.frames = {o.frames.frameLog, o.frames.maxFps, o.frames.renderScale};
    std::string error;
    // Without a session bus, the display's D-Bus client (the screen saver and input method calls)
    // would start one of its own (dbus-launch --autolaunch): a fork of the whole process on the way to
    // the first frame and a bus left running after the game. Where there is none it is told so while
    // the display starts, and the environment is as it was again before anything else runs.
    const char* busAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const bool noBus = busAddress == nullptr || *busAddress == '\0';
    const bool busSet = busAddress != nullptr;
    if (noBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    auto window = SdlWindow::open(config, error);
    if (noBus && busSet) setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    else if (noBus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!window) {
        std::fprintf(stderr, "lanerun: %s\n", error.c_str());
        Settings::current = nullptr;
        return 1;
    }
    // The autoplay demo steers through the pointer as a player would, taps play and restart between
    // runs, and leaves adverts to close themselves.
    std::unique_ptr<Bot> bot;
    if (o.bot) {
        bot = std::make_unique<Bot>(Bot::Settings{.playOn = {"PlayButton", "RestartButton"}});
        AdsConfig ads = adsConfigFrom(settings, firstDay);
        ads.autoCloseSeconds = 1;
        engine.ads().configure(ads);
    }
    // The game's server, when one is configured: runs are sent to it, its boards shown.
    std::unique_ptr<ServerClient> server;
    if (const std::string url = serverUrl(settings); !url.empty()) {
        server = std::make_unique<ServerClient>(ServerClient::Config{.url = url, .dataDir = dataDir});
        ServerClient::makeCurrent(server.get());
    }
    // Each run starts afresh, seeded, and is recorded.
    RunSession runs(engine,
                    {.nextSeed = RunSession::Config::seeds(o.seed ? std::optional<std::uint32_t>(*o.seed) : std::nullopt)});
    window->stepTime = [&runs](float dt) { return runs.beforeStep(dt); };
    // The recording: every pointer event with the frame that sees it and that frame's time.
    struct Pending {
        int kind;
        float x, y;
    };
    std::vector<Pending> pending;
    const bool keepPending = record.is_open() || Log::verbose;
    Input::pointerObserver = [&pending, &runs, keepPending](int kind, float x, float y) {
        if (keepPending) pending.push_back({kind, x, y});
        runs.pointer(kind, x, y);
    };
    // With --verbose: when the first frame of each scene and each frame that sees a press start, in
    // milliseconds since the process started. With the frame log's times of the same frames they
    // tell how long a tap takes to show (scripts/bench-start reads them).
    std::string sceneSeen;
    // What every run shares is made while the splash and the menu wait, not when PLAY is tapped:
    // on a thread of its own, from the second frame on, so that the first comes as soon as it can.
    // Once it is made, the driver makes the code of the run's programs, one a frame while the splash
    // or the menu is up, sampling the pickup atlas as the run does.
    std::thread prepare;
    std::atomic<bool> prepared = false;
    bool warming = true;
    bool picturesReleased = false;
    std::shared_ptr<Material> cards;
    long long menuFrames = 0;
    window->beforeStep = [&](float dt) {
        const double begun = processMillis();
        if (!prepare.joinable() && Time::frameCount >= 1)
            prepare = std::thread([&prepared] {
                setpriority(PRIO_PROCESS, 0, 10);  // this thread only: the frames come first
                prepareRunContent();
                prepared = true;
            });
        if (prepared && !picturesReleased) {
            // The pickup atlas is drawn: nothing reads the pictures' pixels any more but the driver.
            pictures::releaseDrawnPixels();
            picturesReleased = true;
        }
        if (warming && prepared && engine.activeSceneName() != "main") {
            if (!cards) cards = track::pickupCardsMaterial();
            warming = window->warmUp(*cards);
        }
        // The picture of the menu's loading screen is made while the menu waits, from its 30th frame
        // and every 120 after, so that tapping PLAY shows it at once.
        menuFrames = engine.activeSceneName() == "start" ? menuFrames + 1 : 0;
        if (menuFrames % 120 == 30)
            if (const Menu* menu = engine.scene().findObjectOfType<Menu>();
                menu && menu->backgroundBar && !menu->backgroundBar->activeSelf())
                window->prepareCover(engine.scene(), *menu->backgroundBar);
        if (bot) {
            for (const Bot::Pointer& p : bot->beforeFrame(engine.scene(), dt)) {
                switch (p.kind) {
                case Bot::PointerKind::Down: Input::pointerDown(p.x, p.y); break;
                case Bot::PointerKind::Move: Input::pointerMove(p.x, p.y); break;
                case Bot::PointerKind::Up: Input::pointerUp(p.x, p.y); break;
                }
            }
        }
        const long long frame = Time::frameCount + 1;
        if (Log::verbose && engine.activeSceneName() != sceneSeen) {
            sceneSeen = engine.activeSceneName();
            Log::debug(fmt::format("lanerun: frame {} at {:.1f} ms: scene {}", frame, begun, sceneSeen));
        }
        for (const Pending& e : pending)
            if (e.kind == 0)
                Log::debug(fmt::format("lanerun: frame {} at {:.1f} ms: press at {:.0f},{:.0f}", frame, begun, e.x, e.y));
        if (!record.is_open()) {
            pending.clear();
            return;
        }
        static const char* kNames[] = {"down", "move", "up"};
        for (const Pending& e : pending) {
            nlohmann::ordered_json j;
            j["frame"] = frame;
            j["pointer"] = kNames[e.kind];
            j["x"] = e.x;
            j["y"] = e.y;
            j["dt"] = dt;
            record << j.dump() << '\n';
        }
        if (!pending.empty()) record.flush();  // a window killed with its X server still leaves the script
        pending.clear();
    };

    // The game starts at scene 0; a list without one starts at its first entry.
    const BuildEntry* first = engine.findScene(0);
    engine.loadSceneNow(first ? first->index : engine.buildList().front().index);
    const int status = window->play(engine);
    if (prepare.joinable()) prepare.join();
    Input::pointerObserver = nullptr;
    ServerClient::makeCurrent(nullptr);
    Settings::current = nullptr;
    return status;
}
