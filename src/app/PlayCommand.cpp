// lanerun (play): the game in a window, from the first scene of the build list.
#include "app/AppSupport.h"
#include "app/Options.h"
#include "content/BuildList.h"
#include "platform/AdsService.h"
#include "platform/Engine.h"
#include "platform/sdl/SdlWindow.h"

#include <cstdio>
#include <memory>

int runPlay(const PlayOptions& o) {
    if (o.bot || !o.recordFile.empty()) {
        std::fprintf(stderr, "lanerun: --bot and --record are not available in the window yet\n");
        return 2;
    }
    Settings settings;
    std::unique_ptr<SettingsStore> saves;
    try {
        settings = loadSettings(o.common.configFile);
        saves = openSavedState(settings, o.common.dataDir.empty() ? defaultDataDir() : o.common.dataDir);
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "lanerun: %s\n", e.what());
        return 2;
    }
    Settings::current = &settings;

    Engine engine;
    // The advertising service follows the shipped settings; the splash starts it.
    engine.ads().configure(adsConfigFrom(settings));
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
    std::string error;
    auto window = SdlWindow::open(config, error);
    if (!window) {
        std::fprintf(stderr, "lanerun: %s\n", error.c_str());
        Settings::current = nullptr;
        return 1;
    }
    // The game starts at scene 0; a list without one starts at its first entry.
    const BuildEntry* first = engine.findScene(0);
    engine.loadSceneNow(first ? first->index : engine.buildList().front().index);
    const int status = window->play(engine);
    Settings::current = nullptr;
    return status;
}
