// src/app/RunSession.h: the runs of a play session (the window, the web page, or a sim that asks for
// it), recorded so that the game's server can replay them (when there is one), and runs of others
// watched.
//
// Recording. Right before the run scene is built, each run starts as the server's replay starts
// one: the run's class-wide state back to a fresh process's, the frame clock afresh (time 0, the
// physics steps' phase 0, the smoothed frame time started again), the game's random source seeded
// with a fresh seed, and the saved values, the screen size and the track taken down. Every frame of
// the run scene is then written with its frame time and the pointer events fed for it, and at the
// frame the run ends (its game over, or the player leaving it) the run is finished with the distance
// and coins of that frame as its claim, and handed to onRun (by default, the server client).
//
// Watching. A ranked run downloaded from the server is played in the run scene from the same start:
// its seed, its saved values (in a store of its own, so that nothing of the player's changes), its
// script frame by frame with each frame's own time, the pointer positions scaled to this screen.
// The player's pointer and keys do not reach the game meanwhile; a "Watching NAME" label and an EXIT
// button (or the back key) lead out, and the end of the script does too, a moment later.
#pragma once

#include "app/RunRecord.h"
#include "meta/ServerClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Engine;
class GameObject;
class GameService;
class SettingsStore;
struct BuildEntry;

class RunSession {
public:
    struct Config {
        // Where each run's seed comes from (the system's, or the session's own random source).
        std::function<std::uint32_t()> nextSeed;
        // The seeds of a play session: fresh ones from the system; or, with a session seed given
        // (--seed, ?seed=), that seed for the first run (its street is `sim --seed N`'s) and the
        // next ones drawn from the game's random source, so the whole session plays the same again.
        static std::function<std::uint32_t()> seeds(std::optional<std::uint32_t> sessionSeed);
        std::string track = "normal";
    };
    // Hooks the engine's scene builds and frame ends; unhooks when destroyed.
    RunSession(Engine& engine, Config config);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // Each primary-pointer event the backend feeds (Input::pointerObserver): 0 down, 1 move, 2 up.
    void pointer(int kind, float x, float y);
    // Before each frame's step, with the frame time the backend measured: returns the frame time to
    // run (a watched run's own). Also polls the server client.
    float beforeStep(float dt);

    // A finished run; by default it goes to ServerClient::current(), when there is one. With neither
    // (no server configured) runs still start afresh but are not recorded.
    std::function<void(const RunRecord&)> onRun;

    // Starts watching a downloaded run from the next frame; false (and why) when it cannot be.
    bool watch(const ServerClient::Watch& w, std::string& error);
    bool watching() const { return watch_ != nullptr; }
    // The runs recorded so far (a test reads them).
    int runsRecorded() const { return runsRecorded_; }

private:
    struct Recording;
    struct Watching;
    void onBuild(const BuildEntry& entry);
    void onFrameEnd();
    void startRun();
    void finishRun();
    void stopWatching();
    void addWatchUi();
    float watchFrame(float dt);

    Engine& engine_;
    Config config_;
    struct Event {
        int kind;
        float x, y;
    };
    std::vector<Event> pending_;  // fed for the coming frame
    bool feeding_ = false;        // the events being fed are a watched run's own
    std::unique_ptr<Recording> recording_;
    std::unique_ptr<Watching> watch_;
    bool leaveAfterBuild_ = false;  // a watched run asked for another run: back to the menu instead
    int runsRecorded_ = 0;
};
