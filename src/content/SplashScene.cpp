#include "content/SplashScene.h"

#include "content/UiKit.h"
#include "meta/AdsManager.h"
#include "meta/splash.h"

using ui::Place;

GameObject& addAdsManager(Scene& scene) {
    GameObject& o = scene.create("AdsManager");
    o.add<AdsManager>();  // renames its object and keeps it through scene loads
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
