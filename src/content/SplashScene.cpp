#include "content/SplashScene.h"

#include "meta/AdsManager.h"
#include "meta/splash.h"

#include "platform/Scene.h"
#include "platform/SceneManager.h"
#include "platform/UI.h"

namespace {

GameObject& titleCanvas(Scene& scene, const char* name, Color background) {
    GameObject& root = scene.create(name);
    root.add<Canvas>();
    root.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    root.add<Image>().color = background;

    GameObject& title = scene.create("Title", &root);
    title.add<UIRect>(Vector2{0, 0.55f}, Vector2{1, 0.7f});
    Text& t = title.add<Text>();
    t.text = "LANERUN";
    t.fontSize = 160;
    t.color = {1, 0.8f, 0.1f, 1};
    return root;
}

}  // namespace

GameObject& addAdsManager(Scene& scene) {
    GameObject& o = scene.create("AdsManager");
    o.add<AdsManager>();  // renames its object and keeps it through scene loads
    return o;
}

void buildSplashScene(Scene& scene) {
    addAdsManager(scene);
    GameObject& root = titleCanvas(scene, "Splash", {0.1f, 0.12f, 0.18f, 1});
    root.add<splash>();
}

// ---- STAND-IN: replaced by the menu scene ----

void buildMenuPlaceholderScene(Scene& scene) {
    GameObject& root = titleCanvas(scene, "Menu", {0.15f, 0.2f, 0.3f, 1});
    GameObject& play = scene.create("PlayButton", &root);
    play.add<UIRect>(Vector2{0.5f, 0.35f}, Vector2{0.5f, 0.35f}, Vector2{-280, -90}, Vector2{280, 90});
    play.add<Image>().color = {0.95f, 0.6f, 0.1f, 1};
    play.add<Button>([] { SceneManager::LoadScene("main"); });
    GameObject& label = scene.create("Label", &play);
    label.add<UIRect>(Vector2{0, 0}, Vector2{1, 1});
    label.add<Text>().text = "PLAY";
}
