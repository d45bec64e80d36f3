// The game as a web page: the same scenes, settings and saved state as the desktop build, run one
// frame per browser frame from a play session that lives on the heap (the browser's frame callback
// starts each frame from an empty stack).
//
// The page's address may override, for tests and demos, what `sim` takes on its command line:
// ?seed=N (else a fresh seed per load), ?ads=auto|off, ?now=YYYY-MM-DDTHH:MM:SS, ?track=normal|flat,
// and as `--render-scale` does on the desktop, ?render-scale=S (the 3D scene's fixed share of the
// canvas, kept between one and two pixels a CSS pixel).
// ?fresh=1 (an empty store, in a browser the tests drive) is handled by the page's script
// (web/saves.js) before the game starts, as are the reading and copying of the saves.
#include "app/AppSupport.h"
#include "app/RunSession.h"
#include "content/BuildList.h"
#include "content/SaveNotice.h"
#include "flow/GameControll.h"
#include "meta/ProtectedPrefs.h"
#include "meta/ServerClient.h"
#include "platform/core/Random.h"
#include "platform/core/Stats.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"
#include "platform/services/Clock.h"
#include "platform/services/FirstDay.h"
#include "platform/store/SettingsStore.h"
#include "platform/web/WebWindow.h"
#include "run/RunState.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

// The saved state lives here, in memory, copied to and from the browser's IndexedDB by the page.
constexpr const char* kDataDir = "/saves";
constexpr const char* kSettingsFile = "/settings.json";

struct PlaySession {
    Settings settings;
    std::unique_ptr<SettingsStore> saves;
    std::unique_ptr<GameService> games;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WebWindow> window;
    std::unique_ptr<ServerClient> server;  // when a server is configured
    std::unique_ptr<RunSession> runs;
    bool savesChanged = false;  // a write has landed since the last copy to IndexedDB
    bool takeOver = false;      // the tab that wrote the saves has gone: reopen them at the menu
    bool runEndSaid = false;    // the page has heard that the session's first run has ended
    std::string stateText;      // the last answer of lanerun_state, kept for the page to read
};

PlaySession* session = nullptr;

// A parameter of the page's address, or nothing. (The formatter does not read JavaScript.)
// clang-format off
EM_JS(char*, pageParameter, (const char* name), {
    const v = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    return v === null ? 0 : stringToNewUTF8(v);
});
// clang-format on

// The page's own origin ("https://host:port"), for a server setting of "/": the server that serves
// the page.
EM_JS(char*, pageOrigin, (), { return stringToNewUTF8(window.location.origin); });

// Asks the page to copy the saved state to IndexedDB (it runs one copy at a time, and one more if
// asked meanwhile).
EM_JS(void, copySavesOut, (), { Module.lanerunSyncSaves(); });

// The page's side of the saves (web/saves.js). Opened: the store learns the page's notice, if any.
// Install: the copy the page has just read goes into the data dir, between closing the store and
// opening it again. Run ended: the page may ask the browser to keep its storage.
EM_JS(void, savesOpened, (), {
    if (Module.lanerunSavesOpened) Module.lanerunSavesOpened();
});
EM_JS(void, installStagedSaves, (), {
    if (Module.lanerunInstallStaged) Module.lanerunInstallStaged();
});
EM_JS(void, firstRunEnded, (), {
    if (Module.lanerunRunEnded) Module.lanerunRunEnded();
});

// What the page's notices say (the kinds web/saves.js passes). The first is the store's own words.
constexpr const char* kCannotSave = "Progress cannot be saved";
constexpr const char* kOtherTab = "Open in another tab: not saved here";

std::optional<std::string> parameter(const char* name) {
    char* v = pageParameter(name);
    if (!v) return std::nullopt;
    std::string s(v);
    std::free(v);
    return s;
}

std::optional<std::uint32_t> parseSeed(const std::string& text) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end || text[0] == '-' || v > 0xffffffffull) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

void warn(const std::string& message) { std::printf("lanerun: %s\n", message.c_str()); }

// The page's sound (SDL's audio context) stops and goes on with the game.
// clang-format off
EM_JS(void, setSoundRunning, (int on), {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio) (on ? audio.resume() : audio.suspend()).catch(() => {});
});
// clang-format on

// The quit prompt's YES. A page cannot close its tab: the game stops where it is, silent, and the
// page thanks the player, with a way back in (lanerun_play_again).
void leaveGame() {
    session->engine->quitRequested = false;
    emscripten_pause_main_loop();
    setSoundRunning(0);
    EM_ASM({
        if (Module.lanerunLeft) Module.lanerunLeft();
    });
}

// The store and the game service on the data dir, made current, with the page told.
void openSaves() {
    // Every commit lands in a file in memory; the page copies the files to IndexedDB after it.
    SettingsStore::rollbackJournal = true;
    session->saves = openSavedState(session->settings, kDataDir);
    session->saves->onCommit = [] { session->savesChanged = true; };
    session->games = openGameService(kDataDir);
    savesOpened();
}

// The page has read the saves another tab left: the store reopens on them and the menu starts again,
// so that nothing read from the old store (a balance, a gift's date) is written back over them. Done
// only at the menu: a run in a read-only tab plays to its end first.
void takeOverSaves() {
    session->takeOver = false;
    session->savesChanged = false;
    session->games.reset();
    session->saves.reset();
    installStagedSaves();
    try {
        openSaves();
    } catch (const std::exception& e) {
        // Nothing the data dir holds can stop the store from opening; the settings were read at start.
        warn(std::string("the saves cannot be opened again (") + e.what() + "); this session plays in memory");
        session->saves = std::make_unique<SettingsStore>();
        session->saves->setOutsideProblem(kCannotSave);
        SettingsStore::makeCurrent(session->saves.get());
    }
    session->engine->loadSceneNow("start");
}

void frame() {
    if (session->takeOver && session->engine->activeSceneName() == "start") takeOverSaves();
    session->window->frame(*session->engine);
    if (session->savesChanged) {
        session->savesChanged = false;
        copySavesOut();
    }
    if (session->engine->quitRequested) leaveGame();
    if (!session->runEndSaid && Stats::get("game_over") > 0) {
        session->runEndSaid = true;
        firstRunEnded();
    }
}

}  // namespace

// The page's read-only test hook: the scene, the run's trace variables and the saved coins as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lanerun_state() {
    nlohmann::ordered_json j;
    if (!session) return "null";
    Engine& engine = *session->engine;
    const GameObject* player = engine.scene().findWithTag("Player");
    const Vector3 p = player ? player->position() : Vector3(0, 0, 0);
    j["scene"] = engine.activeSceneName();
    j["frames"] = session->window->frames();
    j["presses"] = Input::pressCount();
    j["pointerAt"] = session->window->pointerAt();
    j["t"] = Time::time;
    j["x"] = p.x;
    j["y"] = p.y;
    j["z"] = p.z;
    j["speed"] = RunState::speed;
    j["Distance"] = RunState::Distance;
    j["coin"] = GameControll::coin;
    j["iDie"] = RunState::iDie;
    j["iJump"] = RunState::iJump;
    j["iRoll"] = RunState::iRoll;
    j["iFly"] = RunState::iFly;
    j["iPlane"] = RunState::iPlane;
    j["iMagnet"] = RunState::iMagnet;
    j["doubleJump"] = RunState::doubleJump;
    j["zombieFollow"] = RunState::zombieFollow;
    j["SaveMe"] = GameControll::SaveMe;
    j["pause"] = GameControll::pause;
    const GameControll* flow = engine.scene().findObjectOfType<GameControll>();
    j["gameOver"] = flow && flow->GameOverPanel && flow->GameOverPanel->activeSelf();
    j["away"] = engine.inBackground();
    j["Coins"] = ProtectedPrefs::GetInt("Coins");
    j["renderScale"] = session->window->renderScale();
    j["saveProblem"] = SettingsStore::current().saveProblem();
    session->stateText = j.dump();
    return session->stateText.c_str();
}

// The centre of a shown button, in the canvas's CSS pixels, as "[x,y]"; "null" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lanerun_button_centre(const char* name) {
    if (!session || !name) return "null";
    const GameObject* obj = session->engine->scene().findByName(name);
    const UIRect* rect = obj && obj->activeInHierarchy() ? obj->get<UIRect>() : nullptr;
    if (!rect) return "null";
    const Rect r = rect->screenRect();
    double x = 0, y = 0;
    session->window->toCss(r.x + r.width / 2, r.y + r.height / 2, x, y);
    session->stateText = nlohmann::json::array({x, y}).dump();
    return session->stateText.c_str();
}

// The page's back key: the browser's back (its button, a phone's back gesture) and Escape, wherever
// the focus is (the page's script listens for them).
extern "C" EMSCRIPTEN_KEEPALIVE void lanerun_back_key(int down) {
    down ? Input::keyDown(KeyCode::Escape) : Input::keyUp(KeyCode::Escape);
}

// PLAY AGAIN on the page of thanks: the menu, as fresh as after a run.
extern "C" EMSCRIPTEN_KEEPALIVE void lanerun_play_again() {
    if (!session || !session->engine) return;
    session->engine->loadSceneNow("start");
    setSoundRunning(1);
    emscripten_resume_main_loop();
}

// The page's notice about the saves: 0 none, 1 they cannot be saved, 2 another tab keeps them. A
// notice the player has not seen yet shows once.
extern "C" EMSCRIPTEN_KEEPALIVE void lanerun_set_save_problem(int kind) {
    if (!session || !session->saves) return;
    const std::string text = kind == 1 ? kCannotSave : kind == 2 ? kOtherTab : "";
    if (!text.empty() && session->saves->saveProblem() != text) SaveNotice::shown = false;
    session->saves->setOutsideProblem(text);
}

// The page has read the saves after the writing tab went; the store reopens on them at the menu.
extern "C" EMSCRIPTEN_KEEPALIVE void lanerun_take_over() {
    if (session) session->takeOver = true;
}

int main() {
    session = new PlaySession;
    // The local date and time the game sees, before anything reads it.
    if (auto now = parameter("now")) {
        if (auto t = DateTime::parseIso(*now)) Clock::setNow(t);
        else warn("?now=" + *now + ": expected YYYY-MM-DDTHH:MM:SS; the real time is used");
    }
    bool firstDay = false;
    try {
        session->settings = loadSettings(kSettingsFile);
        // Read before the store opens: a data dir without saves is a new player's.
        firstDay = FirstDay::isToday(kDataDir, Clock::now());
        openSaves();
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "lanerun: %s\n", e.what());
        return 1;
    } catch (const SavedStateInUse& e) {
        std::fprintf(stderr, "lanerun: %s\n", e.what());
        return 1;
    }
    Settings::current = &session->settings;

    std::uint32_t seed = Random::systemSeed();
    std::optional<std::uint32_t> sessionSeed;  // ?seed=: the session plays the same again
    if (auto s = parameter("seed")) {
        if (auto v = parseSeed(*s)) seed = *v, sessionSeed = *v;
        else warn("?seed=" + *s + ": expected a whole number from 0 to 4294967295; a fresh seed is dealt");
    }
    Random::InitState(seed);
    std::printf("lanerun: seed %u\n", seed);
    RunSceneOptions run;
    if (auto track = parameter("track")) {
        if (*track == "flat") run.track = Track::Flat;
        else if (*track != "normal") warn("?track=" + *track + ": expected normal or flat");
    }

    session->engine = std::make_unique<Engine>();
    Engine& engine = *session->engine;
    AdsConfig ads = adsConfigFrom(session->settings, firstDay);
    if (auto a = parameter("ads")) {
        // auto: adverts are ready at once and each closes itself after 1 s; off: never ready.
        if (*a == "auto" || *a == "off") {
            ads.enabled = *a == "auto";
            ads.loadDelaySeconds = 0;
            ads.videoSeconds = ads.autoCloseSeconds = 1;
        } else {
            warn("?ads=" + *a + ": expected auto or off");
        }
    }
    engine.ads().configure(ads);
    engine.setBuildList(gameBuildList(run));

    std::string error;
    session->window = WebWindow::open(error);
    if (!session->window) {
        std::fprintf(stderr, "lanerun: %s\n", error.c_str());
        return 1;
    }
    session->window->attach(engine);
    // The game's server: the setting server.url ("/" for the server that serves the page), or the
    // page's ?server=URL.
    std::string server = serverUrl(session->settings);
    if (auto s = parameter("server")) server = *s;
    if (server == "/") {
        char* origin = pageOrigin();
        server = origin ? origin : "";
        std::free(origin);
    }
    if (!server.empty()) {
        session->server = std::make_unique<ServerClient>(ServerClient::Config{.url = server, .dataDir = kDataDir});
        session->server->onFilesChanged = [] { session->savesChanged = true; };
        ServerClient::makeCurrent(session->server.get());
    }
    // Each run starts afresh, seeded, and is recorded.
    session->runs = std::make_unique<RunSession>(engine,
                                                 RunSession::Config{.nextSeed = RunSession::Config::seeds(sessionSeed),
                                                                    .track = run.track == Track::Flat ? "flat" : "normal"});
    Input::pointerObserver = [](int kind, float x, float y) { session->runs->pointer(kind, x, y); };
    session->window->stepTime = [](float dt) { return session->runs->beforeStep(dt); };
    if (auto s = parameter("render-scale")) {
        char* end = nullptr;
        const double v = std::strtod(s->c_str(), &end);
        if (!s->empty() && !*end && v > 0 && v <= 1) session->window->setRenderScale(v);
        else warn("?render-scale=" + *s + ": expected a share of the canvas above 0, at most 1");
    }
    const BuildEntry* first = engine.findScene(0);
    engine.loadSceneNow(first ? first->index : engine.buildList().front().index);
    EM_ASM({
        if (Module.lanerunStarted) Module.lanerunStarted();
    });
    // The browser calls frame() before each repaint; main returns and the session stays.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
