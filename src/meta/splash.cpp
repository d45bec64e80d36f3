/*
 * Initialises adverts, waits six seconds, then loads "start"; without an engine only the
 * initialising is skipped.
 */
#include "meta/splash.h"

#include "platform/AdsService.h"
#include "platform/Engine.h"
#include "platform/SceneManager.h"

void splash::Start() { startRoutine(Show()); }

Routine splash::Show() {
    if (Engine* engine = scene().engine()) engine->ads().initialize();
    co_await waitSeconds(6);
    SceneManager::LoadScene("start");
}
