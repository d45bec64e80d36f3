// lanerun shot: runs a scene on a fixed frame clock in a window and saves what it shows as a PNG.
#include "app/AppSupport.h"
#include "app/Options.h"
#include "content/BuildList.h"
#include "platform/Engine.h"
#include "platform/Random.h"
#include "platform/sdl/SdlWindow.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Options of sim that a shot does not act on yet: refused, so that nothing is silently ignored.
std::vector<std::string> notYetTaken(const SimOptions& s) {
    std::vector<std::string> out;
    if (s.bot) out.emplace_back("--bot");
    if (!s.inputFile.empty()) out.emplace_back("--input");
    if (!s.recordFile.empty()) out.emplace_back("--record");
    if (!s.traceFile.empty()) out.emplace_back("--trace");
    if (s.potatoes) out.emplace_back("--potatoes");
    if (!s.now.empty()) out.emplace_back("--now");
    if (s.ads != "auto") out.emplace_back("--ads");
    if (!s.presses.empty()) out.emplace_back("--press");
    if (!s.gives.empty()) out.emplace_back("--give");
    if (s.track != "normal") out.emplace_back("--track");
    return out;
}

}  // namespace

int runShot(const ShotOptions& o) {
    const SimOptions& s = o.sim;
    if (const auto refused = notYetTaken(s); !refused.empty()) {
        std::fprintf(stderr, "lanerun shot: %s not available for shots yet\n", refused.front().c_str());
        return 2;
    }
    const double secs = s.seconds.value_or(3.0);
    if (!std::isfinite(secs) || secs < 0 || (s.frames && *s.frames < 1)) {
        std::fprintf(stderr, "lanerun shot: --seconds must be 0 or more and --frames 1 or more\n");
        return 2;
    }
    TempDir scratch;  // a shot never touches the player's saves unless --data-dir says so
    Settings settings;
    std::unique_ptr<SettingsStore> saves;
    try {
        settings = loadSettings(s.common.configFile);
        saves = openSavedState(settings, s.common.dataDir.empty() ? scratch.path() : s.common.dataDir);
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "lanerun shot: %s\n", e.what());
        return 2;
    }
    Settings::current = &settings;
    Random::InitState(s.seed);

    Engine engine;
    engine.setBuildList(gameBuildList());
    int status = 0;
    if (engine.buildList().empty()) {
        std::fprintf(stderr, "lanerun shot: this build has no scenes to show\n");
        status = 1;
    } else if (!engine.loadSceneNow(s.scene)) {
        std::fprintf(stderr, "lanerun shot: this build has no scene \"%s\"\n", s.scene.c_str());
        status = 1;
    } else {
        ShotPlan plan;
        plan.width = o.width;
        plan.height = o.height;
        plan.fps = s.fps;
        plan.frames = s.frames ? *s.frames : std::max(1LL, std::llround(secs * s.fps));
        plan.out = o.out;
        std::string error;
        if (!SdlWindow::takeShot(engine, plan, error)) {
            std::fprintf(stderr, "lanerun shot: %s\n", error.c_str());
            status = 1;
        }
    }
    Settings::current = nullptr;
    return status;
}
