#include "content/SplashScene.h"

#include "content/UiKit.h"
#include "meta/AdsManager.h"
#include "meta/splash.h"

using ui::Place;

GameObject& addAdsManager(Scene& scene) {
    // Built in a scope of its own so that it wakes now: it renames its object and keeps it through
    // scene loads, even through a load that comes before the next frame.
    scene.beginBuild();
    GameObject& o = scene.create("AdsManager");
    o.add<AdsManager>();
    scene.endBuild();
    return o;
}

void buildSplashScene(Scene& s) {
    addAdsManager(s);
    GameObject& root = ui::canvas(s, "Splash");
    root.add<splash>();
    ui::image(s, root, "Background", Place::fill(), {0.1f, 0.12f, 0.18f, 1});
    ui::label(s, root, "Title", "LANERUN", Place::at(0.5f, 0.62f, 1000, 220), 160, ui::palette::accent);
    ui::label(s, root, "Subtitle", "RUN. DODGE. COLLECT.", Place::at(0.5f, 0.52f, 1000, 100), 56, ui::palette::dim);
}
