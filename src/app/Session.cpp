/*
 * Turns a set of options into one simulated play session and runs it frame by frame. The
 * constructor checks the options, resets the process-wide state, opens the settings, the saved
 * state and the services, then builds the engine and loads the first scene. After that, step()
 * gathers the input due in the coming frame from the pointer script, the bot and the timed lists,
 * feeds it to Input, and advances the engine, the mixdown and the session clock by the same frame
 * time. It returns false once the frame or time limit is reached; sendRuns() and writeAudio()
 * belong after that and before destruction. Much of what it sets up is shared by the whole
 * process, so two sessions cannot live side by side.
 */
#include "app/Session.h"

#include "app/RunRecord.h"
#include "app/RunSession.h"
#include "meta/ServerClient.h"

#include "platform/services/Clock.h"

#include "content/BuildList.h"
#include "content/SaveNotice.h"
#include "content/SplashScene.h"
#include "content/TrackPieces.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "meta/SavedKeys.h"
#include "pickups/PickupState.h"
#include "pickups/itemAbsorb.h"
#include "platform/core/NumberText.h"
#include "platform/core/Random.h"
#include "platform/core/Stats.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Input.h"
#include "platform/runtime/UI.h"
#include "platform/services/AdsService.h"
#include "platform/services/Clock.h"
#include "platform/sound/SdlMixdown.h"
#include "run/RunState.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// At these limits 1 / fps is a frame time of 10 s down to 10 microseconds; nextDt() still cuts the
// long end to kSessionMaxFrameTime.
constexpr double kMinFps = 0.1, kMaxFps = 100000;
constexpr double kDefaultSeconds = 60;
constexpr float kGiveSize = 0.6f;      // edge of the trigger a --give spawns
constexpr float kGiveLifetime = 0.5f;  // seconds it stays if nothing takes it

const char* pointerName(PointerEvent::Kind k) {
    switch (k) {
    case PointerEvent::Kind::Down: return "down";
    case PointerEvent::Kind::Up: return "up";
    case PointerEvent::Kind::Move: break;
    }
    return "move";
}

// Code 2 marks a wrong option or a file named by one; the constructor uses 1 for settings or saved
// state that cannot be opened. Being noreturn, it lets callers go straight on to use what they
// have just checked.
[[noreturn]] void bad(const std::string& message) { throw SessionError(message, 2); }

// A --pref KEY=VALUE, checked: a key of the saved-key registry and a value its type reads.
struct SavedValue {
    std::string key;
    SavedType type;
    std::string value;
};

SavedValue parsePref(const std::string& given) {
    // The split is at the first '=', so the value may hold more of them: "A=b=c" is key "A" with
    // value "b=c". An empty value gets past this line, an empty key does not.
    const size_t eq = given.find('=');
    if (eq == std::string::npos || eq == 0) bad(fmt::format("--pref {}: expected KEY=VALUE", given));
    SavedValue v{given.substr(0, eq), SavedType::Text, given.substr(eq + 1)};
    const SavedKey* known = SavedKeys::find(v.key);
    if (!known)
        bad(fmt::format("--pref {}: {} is not one of the game's saved keys (lanerun prefs list shows them)", given, v.key));
    // Text above was only a placeholder. The registry decides the type, and a text value needs no
    // further check.
    v.type = known->type;
    if (v.type == SavedType::Int && !NumberText::parseInt(v.value))
        bad(fmt::format("--pref {}: {} is saved as a 32-bit integer", given, v.key));
    if (v.type == SavedType::Float && !NumberText::parseFloat(v.value))
        bad(fmt::format("--pref {}: {} is saved as a number (\".\" as decimal point)", given, v.key));
    return v;
}

// The --piece name, checked against the street's obstacle pieces.
void checkPiece(const std::string& name) {
    const auto names = track::obstaclePieceNames(track::makeStreetLook());
    if (std::find(names.begin(), names.end(), name) != names.end()) return;
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
    bad(fmt::format("--piece {}: no such obstacle piece; the pieces are {}", name, all));
}

// Names match exactly, case included; an empty result leaves it to the constructor to report the
// option as it was given.
std::optional<KeyCode> keyCodeNamed(const std::string& name) {
    if (name == "Escape") return KeyCode::Escape;
    if (name == "F3") return KeyCode::F3;
    return std::nullopt;
}

}  // namespace

TimedName parseTimedName(const std::string& value, const char* option) {
    const size_t at = value.rfind('@');
    if (at == std::string::npos || at == 0 || at + 1 == value.size())
        bad(fmt::format("{} {}: expected NAME@SECONDS", option, value));
    const std::string secs = value.substr(at + 1);
    char* end = nullptr;
    const double s = std::strtod(secs.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end pointer must reach the end of
    // the text, or "2s" would pass as 2. It also accepts "inf" and "nan" and turns an overflow
    // into infinity; isfinite turns those away.
    if (end != secs.c_str() + secs.size() || !std::isfinite(s) || s < 0)
        bad(fmt::format("{} {}: the time must be a number of seconds, 0 or more", option, value));
    return {value.substr(0, at), s};
}

// ---- set-up ----

RunRecord readRunFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) bad(fmt::format("--run {}: cannot be read", path));
    // With exceptions off, the parser hands back a discarded value for malformed text, so the
    // error can name the option and the path.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) bad(fmt::format("--run {}: not JSON", path));
    try {
        return RunRecord::fromJson(j);
    } catch (const RunRecordError& e) {
        bad(fmt::format("--run {}: {}", path, e.what()));
    }
}

// A run brings its own seed, track, screen and script, and lasts as long as its script unless told
// otherwise. No advert is ever ready in it: the run's outcome cannot hang on one.
void Session::takeRun(const RunRecord& run) {
    // The options still hold what the caller gave, so conflicts are caught here, before the run's
    // values overwrite them.
    if (options_.bot || !options_.inputFile.empty())
        bad("--run brings its own pointer script: --bot and --input cannot steer it");
    if (options_.scene != "main") bad("--run starts the run scene: --scene must be main");
    options_.seed = run.seed;
    options_.track = run.track;
    options_.screenWidth = run.screenWidth;
    options_.screenHeight = run.screenHeight;
    options_.ads = "off";
    // This rate applies to frames whose script lines carry no time of their own.
    options_.fps = 60;
    // A run of 900 frames with neither limit given stops after frame 900; with 5 seconds given,
    // the frame limit stays unset and finished() goes by the clock.
    if (!options_.frames && !options_.seconds) options_.frames = run.frames;
    script_ = run.script;
}

// Each value goes through the setter of the type it holds, so a key is saved with the type it was
// recorded with. The store has to be open by then.
void Session::putSaved(const RunRecord& run) {
    for (const auto& [key, value] : run.saved) {
        if (const auto* i = std::get_if<std::int32_t>(&value)) ProtectedPrefs::SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value)) ProtectedPrefs::SetFloat(key, *f);
        else ProtectedPrefs::SetString(key, std::get<std::string>(value));
    }
}

Session::Session(const SimOptions& options) : options_(options) {
    // The run has to be settled first, because takeRun() replaces options that the checks below
    // read. A run file replaces a run handed over in the options.
    if (!options_.runFile.empty()) options_.run = std::make_shared<const RunRecord>(readRunFile(options_.runFile));
    if (options_.run) takeRun(*options_.run);
    if (options_.bot && !options_.inputFile.empty()) bad("--bot and --input both steer the pointer: give one of them");
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(options_.fps >= kMinFps && options_.fps <= kMaxFps))
        bad(fmt::format("--fps {}: expected {} to {} frames per second", options_.fps, kMinFps, kMaxFps));

    for (const auto& p : options_.presses) presses_.push_back(parseTimedName(p, "--press"));
    for (const auto& g : options_.gives) gives_.push_back(parseTimedName(g, "--give"));
    for (const auto& k : options_.keys) {
        const TimedName named = parseTimedName(k, "--key");
        const auto key = keyCodeNamed(named.name);
        if (!key) bad(fmt::format("--key {}: the key must be Escape or F3", k));
        keys_.push_back({*key, named.at});
    }
    // The feed functions stop at the first entry that is not yet due, so these lists must be in
    // time order. The stable sort keeps entries with equal times in the order they were given.
    std::stable_sort(keys_.begin(), keys_.end(), [](const TimedKey& a, const TimedKey& b) { return a.at < b.at; });
    std::vector<SavedValue> prefs;
    for (const auto& p : options_.prefs) prefs.push_back(parsePref(p));
    if (!options_.piece.empty()) checkPiece(options_.piece);
    auto byTime = [](const TimedName& a, const TimedName& b) { return a.at < b.at; };
    std::stable_sort(presses_.begin(), presses_.end(), byTime);
    std::stable_sort(gives_.begin(), gives_.end(), byTime);

    if (!options_.inputFile.empty()) {
        std::ifstream in(options_.inputFile);
        if (!in) bad(fmt::format("--input {}: cannot be read", options_.inputFile));
        script_ = readPointerScript(in, options_.inputFile);
    }
    if (!options_.recordFile.empty()) {
        // Opened this early so that a path that cannot be written ends the session before any
        // state is opened or reset.
        record_.open(options_.recordFile, std::ios::out | std::ios::trunc);
        if (!record_) bad(fmt::format("--record {}: cannot be written", options_.recordFile));
    }

    if (options_.common.dataDir.empty()) {
        // The temporary directory is held by a member, so it lasts as long as the session that
        // keeps its files there.
        tempDir_.emplace();
        dataDir_ = tempDir_->path();
    } else {
        dataDir_ = options_.common.dataDir;
    }
    try {
        settings_ = loadSettings(options_.common.configFile);
        store_ = openSavedState(settings_, dataDir_);
        games_ = openGameService(dataDir_);
    } catch (const SettingsError& e) {
        throw SessionError(e.what(), 1);
    } catch (const SavedStateInUse& e) {
        throw SessionError(e.what(), 1);
    }
    Settings::current = &settings_;

    // Class-wide state lives for the whole process: a session starts from a fresh process's values.
    RunState::resetClassState();
    SaveNotice::shown = false;
    GameFlags::resetFlags();
    PickupState::resetClassState();
    if (options_.run) options_.run->carried.apply();  // what the run's own start found left over
    Stats::reset();

    engine_ = std::make_unique<Engine>();
    const Track track = options_.track == "flat" ? Track::Flat : Track::Normal;
    engine_->setBuildList(gameBuildList({.track = track, .firstPiece = options_.piece}));
    Screen::width = options_.screenWidth;
    Screen::height = options_.screenHeight;
    // Seeding comes before the scene is loaded, so whatever the build draws follows from the seed.
    // Where a RunSession is hooked in below, its startRun() seeds again, for the first run with
    // this same number.
    Random::InitState(options_.seed);

    if (options_.potatoes) ProtectedPrefs::SetInt("Potatos", *options_.potatoes);
    if (options_.run) putSaved(*options_.run);
    // Written last, so a --pref wins over --potatoes and over the run's own saved value for the
    // same key.
    for (const SavedValue& v : prefs) writeSavedValue(v.key, v.type, v.value);  // previews: what the scene is to find saved
    // The local date and time the game sees.
    if (!options_.now.empty()) {
        const auto now = DateTime::parseIso(options_.now);
        if (!now) bad(fmt::format("--now {}: expected YYYY-MM-DDTHH:MM:SS", options_.now));
        Clock::setNow(now);
    }
    // --ads auto: adverts are ready at once and each closes itself after 1 s, rewarded ones watched
    // to the end; off: nothing is ever ready.
    if (options_.ads != "auto" && options_.ads != "off") bad(fmt::format("--ads {}: expected auto or off", options_.ads));
    AdsConfig ads;
    ads.enabled = options_.ads == "auto";
    ads.loadDelaySeconds = 0;
    ads.videoSeconds = ads.autoCloseSeconds = 1;
    engine_->ads().configure(ads);

    if (options_.bot) bot_ = std::make_unique<Bot>();

    // The mixdown listens from the first scene on, as a sound device would.
    if (!options_.audioOut.empty()) {
        // Opening and at once closing the file shows up a bad path now, not after the whole
        // session has run; writeAudio() fills it at the end.
        if (!std::ofstream(options_.audioOut, std::ios::binary | std::ios::trunc))
            bad(fmt::format("--audio-out {}: cannot be written", options_.audioOut));
        auto mixdown = std::make_unique<SdlMixdown>(options_.audioParts);
        // The engine takes the mixdown over in the next line; this plain pointer is good only
        // while engine_ lives.
        mixdown_ = mixdown.get();
        engine_->setAudio(std::move(mixdown));
    }

    // A negative frame count becomes 0, and the first step() then returns false.
    if (options_.frames) frameLimit_ = std::max(0LL, *options_.frames);
    else secondsLimit_ = options_.seconds.value_or(kDefaultSeconds);

    // A session told of a server records and sends its runs as the game does (never a replay).
    if (const std::string url = serverUrl(settings_); !url.empty() && !options_.run) {
        // The order matters: startRun() looks for a current client to decide whether to record,
        // and RunSession's build hook has to be in place before the first scene is loaded below,
        // or a session that starts in the run scene would miss its first run.
        server_ = std::make_unique<ServerClient>(ServerClient::Config{.url = url, .dataDir = dataDir_});
        ServerClient::makeCurrent(server_.get());
        runs_ = std::make_unique<RunSession>(*engine_,
                                             RunSession::Config{.nextSeed = RunSession::Config::seeds(options_.seed),
                                                                .track = options_.track});
        Input::pointerObserver = [this](int kind, float x, float y) { runs_->pointer(kind, x, y); };
        beforeEngineStep = [this](float dt) { return runs_->beforeStep(dt); };
    }

    if (!engine_->loadSceneNow(options_.scene)) bad(fmt::format("--scene {}: that scene is not built yet", options_.scene));
    // A scene started directly gets what the splash would have left: the advert component, with
    // the advert SDK started.
    if (options_.scene != "splash") {
        addAdsManager(engine_->scene());
        addSaveNotice(engine_->scene());
        engine_->ads().initialize();
    }
}

Session::~Session() {
    // The observer calls into runs_, so it is cleared first. runs_ in turn goes before the engine,
    // because its destructor clears hooks on the engine.
    if (runs_) {
        Input::pointerObserver = nullptr;
        runs_.reset();
    }
    if (ServerClient::current() == server_.get()) ServerClient::makeCurrent(nullptr);
    // The engine goes while the store and the settings are still there, so anything its teardown
    // reads or saves can reach them.
    engine_.reset();
    Clock::setNow(std::nullopt);
    store_.reset();
    if (Settings::current == &settings_) Settings::current = nullptr;
}

GameObject* Session::player() {
    // The kept reference turns false once its object is gone, as when the scene is left, and the
    // tag is then looked up again. The result is null in a scene without a player.
    if (!player_) player_ = engine_->scene().findWithTag("Player");
    return player_.get();
}

// ---- frames ----

bool Session::finished() const {
    // A frame limit takes precedence and is exact; the clock counts only when no frame count is
    // set.
    if (options_.frames) return frame_ >= frameLimit_;
    // A small allowance so that float frame times adding up to the limit end the run there.
    return !(clock_ < secondsLimit_ - 1e-9);
}

// Frame time of the coming frame, frame_ + 1. When several script lines for that frame carry a
// time, the last one counts: 0.02 then 0.03 gives 0.03. The value stays the same until step()
// advances frame_, so feedPresses() can ask again and record the same time.
double Session::nextDt() const {
    double dt = 1.0 / options_.fps;
    const auto [first, last] = script_.equal_range(frame_ + 1);
    for (auto it = first; it != last; ++it)
        if (it->second.dt) dt = *it->second.dt;
    return std::min(dt, kSessionMaxFrameTime);
}

bool Session::step() {
    if (finished()) return false;
    const long long f = frame_ + 1;
    double dt = nextDt();
    // Where the record stood before the feeds. If it has not moved after them, nothing was written
    // for this frame, and a move to the pointer's present place is recorded to carry the frame
    // time.
    const std::streampos recorded = record_.is_open() ? record_.tellp() : std::streampos(0);

    feedPointer(f, dt);
    feedBot(f, dt);
    // The timed feeds get the time at which this frame ends, so an entry goes into the first frame
    // that reaches it: at 60 fps, one set for 1.0 s is fed in frame 60.
    feedPresses(clock_ + dt);
    feedGives(clock_ + dt);
    feedKeys(clock_ + dt);
    // Every frame appears in the record, so that replaying it gives every frame its time.
    if (record_.is_open() && record_.tellp() == recorded)
        record(f, {PointerEvent::Kind::Move, pointerX_, pointerY_, {}}, dt);

    float stepDt = static_cast<float>(dt);
    if (beforeEngineStep) {
        stepDt = beforeEngineStep(stepDt);
        // dt is replaced only when the hook really changed the time. Copying the float back
        // regardless would round 1/60 to float precision in every frame and let clock_ drift from
        // the exact sum.
        if (stepDt != static_cast<float>(dt)) dt = stepDt;
    }
    engine_->step(stepDt);
    if (mixdown_) {
        mixdown_->update();
        // The sound advances by the same time as clock_, which keeps the mix as long as the
        // session.
        mixdown_->advance(dt);
    }
    frame_ = f;
    clock_ += dt;
    lastDt_ = dt;
    return true;
}

void Session::sendRuns(double seconds) {
    if (!server_) return;
    // The wait is measured in real time, since the game's clock stands still here. It ends as soon
    // as the client has nothing left to do, or at the limit with work still pending.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (server_->busy() && std::chrono::steady_clock::now() < end) {
        server_->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Session::writeAudio(std::string& error) {
    // Without --audio-out there is nothing to write, which counts as success.
    if (!mixdown_) return true;
    if (writeWav(options_.audioOut, mixdown_->mix())) return true;
    error = fmt::format("--audio-out {}: cannot be written", options_.audioOut);
    return false;
}

void Session::feedPointer(long long frame, double dt) {
    const auto [first, last] = script_.equal_range(frame);
    for (auto it = first; it != last; ++it) applyPointer(frame, it->second, dt);
}

void Session::feedBot(long long frame, double dt) {
    if (!bot_) return;
    // The bot looks at the scene as the last frame left it. Its events take the same way as
    // scripted ones, so they are recorded too and a recording can steer a later session without
    // the bot.
    for (const Bot::Pointer& p : bot_->beforeFrame(engine_->scene(), static_cast<float>(dt))) {
        PointerEvent e;
        e.kind = p.kind == Bot::PointerKind::Down ? PointerEvent::Kind::Down
                 : p.kind == Bot::PointerKind::Up ? PointerEvent::Kind::Up
                                                  : PointerEvent::Kind::Move;
        e.x = p.x;
        e.y = p.y;
        applyPointer(frame, e, dt);
    }
}

void Session::applyPointer(long long frame, const PointerEvent& e, double dt) {
    switch (e.kind) {
    case PointerEvent::Kind::Down: Input::pointerDown(e.x, e.y); break;
    case PointerEvent::Kind::Move: Input::pointerMove(e.x, e.y); break;
    case PointerEvent::Kind::Up: Input::pointerUp(e.x, e.y); break;
    }
    // Kept for the filler line that step() records in a frame without pointer events.
    pointerX_ = e.x;
    pointerY_ = e.y;
    record(frame, e, dt);
}

void Session::feedPresses(double frameEnd) {
    for (; nextPress_ < presses_.size() && presses_[nextPress_].at <= frameEnd + 1e-9; ++nextPress_) {
        const TimedName& p = presses_[nextPress_];
        GameObject* obj = engine_->scene().findByName(p.name);
        const UIRect* rect = obj ? obj->get<UIRect>() : nullptr;
        if (!rect) {
            std::fprintf(stderr, "lanerun: --press %s: no shown object of that name with a screen rectangle\n",
                         p.name.c_str());
            // The loop still moves on to the next entry, so a press whose target is not there at
            // its time is reported once and not tried again.
            continue;
        }
        const Rect r = rect->screenRect();
        const float x = r.x + r.width / 2, y = r.y + r.height / 2;
        // A press and a release fed together: the release is seen in the following frame.
        Input::pointerDown(x, y);
        Input::pointerUp(x, y);
        pointerX_ = x;
        pointerY_ = y;
        record(frame_ + 1, {PointerEvent::Kind::Down, x, y, {}}, nextDt());
        record(frame_ + 1, {PointerEvent::Kind::Up, x, y, {}}, nextDt());
    }
}

void Session::feedGives(double frameEnd) {
    Scene& scene = engine_->scene();
    for (; nextGive_ < gives_.size() && gives_[nextGive_].at <= frameEnd + 1e-9; ++nextGive_) {
        const TimedName& g = gives_[nextGive_];
        // The pickup appears right on the object that has the itemAbsorb component, or on the
        // player where the scene has none, so the two overlap from the start.
        const itemAbsorb* absorb = scene.findObjectOfType<itemAbsorb>();
        const GameObject* at = absorb ? &absorb->gameObject() : player();
        if (!at) {
            std::fprintf(stderr, "lanerun: --give %s: the scene has no player to give it to\n", g.name.c_str());
            continue;
        }
        // The given name becomes the tag as well: "X@3" makes an object named "Give X" with the
        // tag "X".
        GameObject& pickup = scene.create("Give " + g.name).withTag(g.name);
        pickup.setPosition(at->position());
        pickup.add<BoxCollider>(Vector3(kGiveSize), Vector3(0, 0, 0), true);
        scene.destroy(&pickup, kGiveLifetime);
    }
}

void Session::feedKeys(double frameEnd) {
    // A press and its release fed together: the frame sees the key pressed, and up again after it.
    for (; nextKey_ < keys_.size() && keys_[nextKey_].at <= frameEnd + 1e-9; ++nextKey_) {
        // Keys are not written to the record, which holds pointer events only; playing a recording
        // back needs the same --key options again.
        Input::keyDown(keys_[nextKey_].key);
        Input::keyUp(keys_[nextKey_].key);
    }
}

void Session::record(long long frame, const PointerEvent& e, double dt) {
    if (!record_.is_open()) return;
    // The ordered type keeps the fields in the order they are set here. Each event is one line of
    // JSON, and events of the same frame repeat its frame time.
    nlohmann::ordered_json j;
    j["frame"] = frame;
    j["pointer"] = pointerName(e.kind);
    j["x"] = e.x;
    j["y"] = e.y;
    j["dt"] = dt;
    record_ << j.dump() << '\n';
}
