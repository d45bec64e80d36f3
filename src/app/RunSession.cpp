#include "app/RunSession.h"

#include "app/BuildId.h"
#include "app/Session.h"
#include "content/UiKit.h"
#include "flow/GameControll.h"
#include "meta/ProtectedPrefs.h"
#include "meta/SavedKeys.h"
#include "pickups/PickupState.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"
#include "platform/services/GameService.h"
#include "platform/store/SettingsStore.h"
#include "run/RunState.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr const char* kRunScene = "main";
constexpr int kMenuAfterRun = 7;               // the menu's entry that a run's MAIN MENU loads
constexpr double kDefaultDt = 1.0 / 60;        // a script line without its own frame time
constexpr double kEndPause = 3;                // seconds the end of a watched run stays on screen
constexpr std::size_t kMaxScript = 12u << 20;  // what the server takes; a longer run is not recorded

const char* kindName(int kind) { return kind == 0 ? "down" : kind == 2 ? "up" : "move"; }

// A run starts from a fresh process's class-wide state, as its replay does, but for what a run's
// start leaves as the run before left it (a roll or a jump under way, the air coins shown, the
// second chance's flag): those carry over, and the run's record says what they were.
RunRecord::Carried freshRunState(const RunRecord::Carried& carried) {
    RunState::resetClassState();
    GameControll::resetFlags();
    PickupState::resetClassState();
    carried.apply();
    return carried;
}

}  // namespace

struct RunSession::Recording {
    RunRecord run;
    std::string script;
    long long frames = 0;
    float x = 0, y = 0;  // where the pointer is
    Ref<GameControll> flow;
};

struct RunSession::Watching {
    RunRecord run;
    std::string name;
    bool started = false;
    bool leaving = false;
    long long frame = 0;
    double endTimer = 0;
    float sx = 1, sy = 1;  // this screen over the run's
    std::unique_ptr<SettingsStore> store;
    SettingsStore* playerStore = nullptr;
    std::unique_ptr<GameService> service;
    GameService* playerService = nullptr;
    AdsConfig playerAds;
    Ref<GameObject> exitButton;
};

std::function<std::uint32_t()> RunSession::Config::seeds(std::optional<std::uint32_t> sessionSeed) {
    if (!sessionSeed) return [] { return Random::systemSeed(); };
    return [first = true, seed = *sessionSeed]() mutable -> std::uint32_t {
        if (std::exchange(first, false)) return seed;
        return std::uint32_t(Random::Range(0, 0x7fffffff));
    };
}

RunSession::RunSession(Engine& engine, Config config) : engine_(engine), config_(std::move(config)) {
    if (!config_.nextSeed) config_.nextSeed = [] { return Random::systemSeed(); };
    engine_.beforeBuild = [this](const BuildEntry& e) { onBuild(e); };
    engine_.beforeEndOfFrame = [this] { onFrameEnd(); };
}

RunSession::~RunSession() {
    if (watch_ && watch_->started) stopWatching();
    engine_.beforeBuild = nullptr;
    engine_.beforeEndOfFrame = nullptr;
}

void RunSession::pointer(int kind, float x, float y) {
    if (!feeding_) pending_.push_back({kind, x, y});
}

// ---- recording ----

void RunSession::startRun() {
    auto r = std::make_unique<Recording>();
    r->run.carried = freshRunState(RunRecord::Carried::now());
    engine_.restartClock();
    r->run.build = buildId();
    r->run.seed = config_.nextSeed();
    Random::InitState(r->run.seed);
    // With nobody to take the runs (no server, no hook) the run starts afresh all the same, but is
    // not written down: a long run would hold up to the server's limit of script for nothing.
    if (!onRun && !ServerClient::current()) return;
    r->run.track = config_.track;
    r->run.screenWidth = std::max(1, Screen::width);
    r->run.screenHeight = std::max(1, Screen::height);
    // The saved values as the run scene finds them (the account is no saved key: it never leaves).
    for (const SavedKey& k : SavedKeys::all()) {
        const std::string key(k.key);
        if (!ProtectedPrefs::HasKey(key)) continue;
        switch (k.type) {
        case SavedType::Int: r->run.saved[key] = ProtectedPrefs::GetInt(key); break;
        case SavedType::Float: r->run.saved[key] = ProtectedPrefs::GetFloat(key); break;
        case SavedType::Text: r->run.saved[key] = ProtectedPrefs::GetString(key); break;
        }
    }
    const Vector3 p = Input::mousePosition();
    r->x = p.x;
    r->y = p.y;
    recording_ = std::move(r);
}

void RunSession::finishRun() {
    std::unique_ptr<Recording> r = std::move(recording_);
    if (!r || r->frames == 0) return;
    r->run.scriptText = std::move(r->script);
    r->run.frames = r->frames;
    r->run.claimDistance = roundedDistance(RunState::Distance);
    r->run.claimCoins = GameControll::coin;
    ++runsRecorded_;
    if (onRun) {
        onRun(r->run);
    } else if (ServerClient* client = ServerClient::current()) {
        client->submit(r->run.toJson().dump(), r->run.claimDistance);
    }
}

void RunSession::onBuild(const BuildEntry& entry) {
    // A recording whose end was not seen (the window closing mid-run never gets here): not a run.
    recording_.reset();
    if (watch_ && watch_->started) {
        // The watched run's scene is left (its end, EXIT, or the script's own restart or menu).
        stopWatching();
        if (entry.name == kRunScene) leaveAfterBuild_ = true;
        return;
    }
    if (watch_ && entry.name == kRunScene) {
        Watching& w = *watch_;
        w.playerStore = &SettingsStore::current();
        const bool muteSaved = ProtectedPrefs::HasKey("Mute");
        const std::int32_t mute = ProtectedPrefs::GetInt("Mute");
        w.store = std::make_unique<SettingsStore>();
        SettingsStore::makeCurrent(w.store.get());
        for (const auto& [key, value] : w.run.saved) {
            if (const auto* i = std::get_if<std::int32_t>(&value)) ProtectedPrefs::SetInt(key, *i);
            else if (const auto* f = std::get_if<float>(&value)) ProtectedPrefs::SetFloat(key, *f);
            else ProtectedPrefs::SetString(key, std::get<std::string>(value));
        }
        // The sound is the watcher's own: it changes nothing of the run.
        if (muteSaved) ProtectedPrefs::SetInt("Mute", mute);
        else ProtectedPrefs::DeleteKey("Mute");
        w.playerService = &GameService::current();
        w.service = GameService::open("");
        GameService::makeCurrent(w.service.get());
        // The replay had no adverts: none come up over the run being watched.
        w.playerAds = engine_.ads().config();
        AdsConfig off = w.playerAds;
        off.enabled = false;
        engine_.ads().configure(off);
        freshRunState(w.run.carried);
        engine_.restartClock();
        Random::InitState(w.run.seed);
        w.started = true;
        return;
    }
    if (entry.name == kRunScene && !leaveAfterBuild_) startRun();
}

void RunSession::onFrameEnd() {
    if (leaveAfterBuild_) {
        leaveAfterBuild_ = false;
        SceneManager::LoadScene(kMenuAfterRun);
        return;
    }
    if (!recording_) return;
    if (!recording_->flow) recording_->flow = engine_.scene().findObjectOfType<GameControll>();
    // The frame the run ends in is the run's last: its distance and coins are the claim.
    if (recording_->flow && recording_->flow->runEnded()) finishRun();
}

// ---- frames ----

float RunSession::beforeStep(float dt) {
    if (ServerClient* client = ServerClient::current()) {
        client->poll();
        if (auto w = client->takeWatch()) {
            std::string error;
            if (!watch(*w, error)) {
                client->noteWatchError(error);
                Log::debug("watch: " + error);
            }
        }
    }
    if (watch_) return watchFrame(dt);
    if (recording_) {
        Recording& r = *recording_;
        const long long frame = ++r.frames;
        // An advert over the run holds the game's time (a time scale of 0) and takes the pointer; the
        // replay has no advert, so such a frame is written as one of no time and no pointer: the
        // run stands as still in the replay as it did under the advert.
        const bool advert = engine_.ads().overlayShowing();
        auto line = [&](int kind, float x, float y) {
            nlohmann::ordered_json j;
            j["frame"] = frame;
            j["pointer"] = kindName(kind);
            j["x"] = x;
            j["y"] = y;
            j["dt"] = advert ? 0.0f : dt;
            r.script += j.dump();
            r.script += '\n';
        };
        // Every frame is written, so that each has its frame time.
        if (pending_.empty() || advert) line(1, r.x, r.y);
        if (!advert)
            for (const Event& e : pending_) {
                line(e.kind, e.x, e.y);
                r.x = e.x;
                r.y = e.y;
            }
        if (r.script.size() > kMaxScript) {
            Log::debug("run: longer than the server takes; this run is not recorded");
            recording_.reset();
        }
    }
    pending_.clear();
    return dt;
}

// ---- watching ----

bool RunSession::watch(const ServerClient::Watch& w, std::string& error) {
    if (watch_) {
        error = "a run is being watched already";
        return false;
    }
    if (engine_.activeSceneName() == kRunScene) {
        error = "a run is being played";
        return false;
    }
    auto watching = std::make_unique<Watching>();
    try {
        watching->run = RunRecord::fromJson(nlohmann::json::parse(w.runJson));
    } catch (const std::exception& e) {
        error = std::string("the run cannot be read: ") + e.what();
        return false;
    }
    if (watching->run.build != buildId()) {
        error = "that run was played on another version of the game";
        return false;
    }
    const BuildEntry* run = engine_.findScene(kRunScene);
    if (!run) {
        error = "this build has no run scene";
        return false;
    }
    watching->name = w.name.empty() ? "a runner" : w.name;
    watch_ = std::move(watching);
    recording_.reset();
    engine_.requestLoad(*run);
    return true;
}

void RunSession::stopWatching() {
    Watching& w = *watch_;
    if (w.started) {
        SettingsStore::makeCurrent(w.playerStore);
        GameService::makeCurrent(w.playerService);
        engine_.ads().configure(w.playerAds);
    }
    watch_.reset();
}

void RunSession::addWatchUi() {
    Watching& w = *watch_;
    Scene& s = engine_.scene();
    GameObject& canvas = ui::canvas(s, "WatchCanvas", 40);
    GameObject& frame = ui::frame(s, canvas);
    // At the foot of the screen, above the banner's strip: the street ahead and the HUD stay clear.
    GameObject& pill = ui::panel(s, frame, "WatchPill", ui::Place::from(ui::kBottom, -130, 110, 760, 110),
                                 ui::palette::hudPill, 55);
    ui::raisedLabel(s, pill, "WatchLabel", "Watching " + w.name, ui::Place::fill(), 48, ui::palette::accent);
    Button& exit = ui::button(
        s, frame, "WatchExit", "EXIT", ui::Place::from(ui::kBottom, 390, 110, 240, ui::kTouch), ui::palette::red, [] {}, 44);
    w.exitButton = exit.gameObject();
}

float RunSession::watchFrame(float dt) {
    Watching& w = *watch_;
    // The player's own pointer and keys stay out of the run; a press on EXIT or the back key leads out.
    const bool back = Input::discardQueued();
    bool exit = back;
    if (w.exitButton) {
        if (const UIRect* rect = w.exitButton->get<UIRect>()) {
            const Rect r = rect->screenRect();
            for (const Event& e : pending_)
                if (e.kind == 0 && e.x >= r.x && e.x <= r.x + r.width && e.y >= r.y && e.y <= r.y + r.height) exit = true;
        }
    }
    pending_.clear();
    if (!w.started || w.leaving) return dt;
    if (w.frame == 0) {
        addWatchUi();
        w.sx = float(Screen::width) / float(w.run.screenWidth);
        w.sy = float(Screen::height) / float(w.run.screenHeight);
    }
    if (exit) {
        w.leaving = true;
        SceneManager::LoadScene(kMenuAfterRun);
        return dt;
    }
    const long long frame = ++w.frame;
    if (frame > w.run.frames) {
        w.endTimer += dt;
        if (w.endTimer >= kEndPause) {
            w.leaving = true;
            SceneManager::LoadScene(kMenuAfterRun);
        }
        return dt;
    }
    double frameDt = kDefaultDt;
    feeding_ = true;
    const auto [first, last] = w.run.script.equal_range(frame);
    for (auto it = first; it != last; ++it) {
        const PointerEvent& e = it->second;
        const float x = e.x * w.sx, y = e.y * w.sy;
        switch (e.kind) {
        case PointerEvent::Kind::Down: Input::pointerDown(x, y); break;
        case PointerEvent::Kind::Move: Input::pointerMove(x, y); break;
        case PointerEvent::Kind::Up: Input::pointerUp(x, y); break;
        }
        if (e.dt) frameDt = *e.dt;
    }
    feeding_ = false;
    return float(std::min(frameDt, kSessionMaxFrameTime));
}
