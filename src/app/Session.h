// src/app/Session.h: one game session on a fixed frame clock, shared by `sim` and `shot`.
//
// A session sets up the engine with the game's scenes, the screen size, the random seed, the settings
// and the saved state of the data directory (a fresh temporary one unless --data-dir); resets the run's class-wide state;
// loads the first scene; and then runs frames one at a time, feeding what the command line scripted before each frame:
// pointer events of an --input script or of the autoplay bot (--bot), --press taps, --key presses and --give pickups. With
// --record it writes the pointer script of the run, every frame's time included. With --audio-out it
// mixes what a player would hear, frame by frame on the same clock, and writeAudio() saves it.
#pragma once

#include "app/AppSupport.h"
#include "app/Bot.h"
#include "app/Options.h"
#include "app/PointerScript.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Input.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class SdlMixdown;
class RunSession;
class ServerClient;

// A longer frame counts as this, as in the window (a stall).
inline constexpr double kSessionMaxFrameTime = 0.1;

// NAME@S or TAG@S of --press and --give.
struct TimedName {
    std::string name;
    double at = 0;  // seconds
};
TimedName parseTimedName(const std::string& value, const char* option);

struct RunRecord;
// The run of --run FILE; throws SessionError (exit code 2) naming what is wrong with it.
RunRecord readRunFile(const std::string& path);

class Session {
public:
    // Sets everything up and loads the scene; throws SessionError when it cannot.
    explicit Session(const SimOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Engine& engine() { return *engine_; }
    const SimOptions& options() const { return options_; }
    const std::string& dataDir() const { return dataDir_; }

    // Runs the next frame; false once the run has its full length (--seconds or --frames).
    bool step();
    bool finished() const;
    long long frame() const { return frame_; }
    // Seconds of frame time run so far. Game time stands still while paused; this clock does not.
    double clock() const { return clock_; }
    // The frame time of the frame just run.
    double lastDt() const { return lastDt_; }
    // The object tagged "Player", when the scene has one.
    GameObject* player();
    // The autoplay bot of --bot.
    const Bot* bot() const { return bot_.get(); }
    // The mix of --audio-out, while the engine has it; and writing it to that file.
    SdlMixdown* mixdown() { return mixdown_; }
    bool writeAudio(std::string& error);
    // Called before each frame's step, once the frame's input is fed, with its frame time; returns
    // the frame time to run (a play session's recorder and watched runs use it).
    std::function<float(float dt)> beforeEngineStep;
    // With a server configured (the setting server.url), the session's runs are recorded and sent
    // as the game's are; this waits up to `seconds` for what is still to send.
    void sendRuns(double seconds);

private:
    void takeRun(const RunRecord& run);
    void putSaved(const RunRecord& run);
    double nextDt() const;
    void feedPointer(long long frame, double dt);
    void feedBot(long long frame, double dt);
    void applyPointer(long long frame, const PointerEvent& e, double dt);
    void feedPresses(double frameEnd);
    void feedGives(double frameEnd);
    void feedKeys(double frameEnd);
    void record(long long frame, const PointerEvent& e, double dt);

    SimOptions options_;
    Settings settings_;
    std::optional<TempDir> tempDir_;
    std::string dataDir_;
    std::unique_ptr<GameService> games_;    // the local game service of dataDir_
    std::unique_ptr<SettingsStore> store_;  // the saved state of dataDir_, current while the session runs
    std::unique_ptr<Engine> engine_;
    PointerScript script_;
    std::unique_ptr<Bot> bot_;
    std::vector<TimedName> presses_, gives_;
    size_t nextPress_ = 0, nextGive_ = 0;
    struct TimedKey {
        KeyCode key;
        double at = 0;
    };
    std::vector<TimedKey> keys_;  // of --key, by time
    size_t nextKey_ = 0;
    std::ofstream record_;
    long long frame_ = 0;
    long long frameLimit_ = 0;  // with --frames
    double secondsLimit_ = 0;   // otherwise
    double clock_ = 0;
    double lastDt_ = 0;
    float pointerX_ = 0, pointerY_ = 0;
    Ref<GameObject> player_;
    SdlMixdown* mixdown_ = nullptr;  // owned by the engine
    std::unique_ptr<ServerClient> server_;
    std::unique_ptr<RunSession> runs_;
};
