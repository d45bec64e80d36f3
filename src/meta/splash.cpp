#include "meta/splash.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/SceneManager.h"
#include "platform/runtime/Time.h"
#include "platform/services/AdsService.h"

#include <algorithm>

float splash::shown() { return float(std::clamp(Time::realtimeSinceStartup / kSeconds, 0.0, 1.0)); }

void splash::Start() { startRoutine(Show()); }

Routine splash::Show() {
    if (Engine* engine = scene().engine()) engine->ads().initialize();
    // Real seconds, not frames: slow frames would stretch a wait of game time.
    auto over = waitUntil([] { return Time::realtimeSinceStartup >= kSeconds; });
    co_await over;
    SceneManager::LoadScene("start");
}
