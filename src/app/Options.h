// src/app/Options.h: the command line of every subcommand, filled by main.cpp.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RunRecord;

struct CommonOptions {
    std::string dataDir;     // empty: the default (play, prefs) or a fresh temporary one (sim, shot)
    std::string configFile;  // empty: settings.json beside the binary
};

// How a window keeps and reports its frames' time.
struct FrameOptions {
    std::string frameLog;    // --frame-log FILE: a CSV row per presented frame
    int maxFps = 0;          // --max-fps N (play): 0 paces to the game's target and the display
    double renderScale = 0;  // --render-scale S: the 3D scene's fixed scale, 0.5 to 1; 0: chosen as it goes
};

// Options of sim, also taken by shot.
struct SimOptions {
    CommonOptions common;
    std::string scene = "main";
    unsigned seed = 1;
    std::optional<double> seconds;
    std::optional<long long> frames;
    double fps = 60;
    int screenWidth = 1080, screenHeight = 1920;
    std::string track = "normal";
    bool bot = false;
    std::string inputFile, recordFile, traceFile;
    std::optional<int> potatoes;
    std::string now;  // YYYY-MM-DDTHH:MM:SS
    std::string ads = "auto";
    std::vector<std::string> presses;  // NAME@S
    std::vector<std::string> gives;    // TAG@S
    std::string audioOut;              // WAV file of what a player would hear
    bool audioParts = false;           // the mixdown keeps its parts for measuring (tools only)
    std::vector<std::string> keys;     // NAME@S
    // Previews: the obstacle piece the street starts with, and saved values set before the scene starts.
    std::string piece;               // --piece NAME
    std::vector<std::string> prefs;  // --pref KEY=VALUE
    // A submitted run to replay (--run FILE, or in memory for the verifier): the run scene from the
    // run's seed, track, screen and saved values, fed its script, for its script's length.
    std::string runFile;
    std::shared_ptr<const RunRecord> run;
};

struct ShotOptions {
    SimOptions sim;
    std::string out = "shot.png";
    int width = 540, height = 960;
    bool verbose = false;
    FrameOptions frames;
};

struct PlayOptions {
    CommonOptions common;
    int width = 540, height = 960;
    bool fullscreen = false;
    bool bot = false;
    std::string recordFile;
    std::optional<unsigned> seed;  // none: a new seed from the system at each launch
    bool verbose = false;
    FrameOptions frames;
};

struct PrefsOptions {
    CommonOptions common;
    std::string command;  // list, get, set, delete, clear
    std::string key, value, type;
};

int runSim(const SimOptions& o);
int runShot(const ShotOptions& o);
int runPlay(const PlayOptions& o);
int runPrefs(const PrefsOptions& o);
