// The title screen: the runner sprints down the sunny street under the game's name while the game
// gets ready, and a bar fills over the splash's six seconds (counted from the launch).
#include "content/SplashScene.h"

#include "content/Characters.h"
#include "content/MenuStage.h"
#include "content/RunnerClips.h"
#include "content/SaveNotice.h"
#include "content/Sky.h"
#include "content/UiArt.h"
#include "content/UiKit.h"
#include "meta/AdsManager.h"
#include "meta/splash.h"
#include "platform/runtime/Animation.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Time.h"
#include "run/AnimationManager.h"

#include <glm/gtc/matrix_transform.hpp>

#include <string>

using ui::Place;
namespace palette = ui::palette;

namespace {

constexpr float kGlideSpeed = 7;  // units per second down the street

// Carries the camera and the runner down the street; the street repeats, so they jump back by one
// period whenever they have covered it.
class StreetGlide : public Behaviour {
public:
    Ref<GameObject> camera, runner;
    std::string clip;  // the runner's clip, played on a loop

protected:
    void Start() override {
        auto* clips = runner ? runner->get<Animation>() : nullptr;
        if (!clips || clip.empty()) return;
        clips->Play(clip);
        if (AnimationState* state = clips->state(clip)) state->speed = 1.4f;
    }
    void Update() override {
        travelled_ += kGlideSpeed * Time::deltaTime;
        const float back = travelled_ >= kStagePeriod ? kStagePeriod : 0;
        travelled_ -= back;
        for (GameObject* o : {camera.get(), runner.get()}) {
            if (!o) continue;
            Vector3 p = o->position();
            p.z += kGlideSpeed * Time::deltaTime - back;
            o->setPosition(p);
        }
    }

private:
    float travelled_ = 0;
};

// Turns its object about the vertical axis.
class Spin : public Behaviour {
protected:
    void Update() override { gameObject().rotate({0, 180 * Time::deltaTime, 0}); }
};

// Lines of coins in the outer lanes, the same every street period.
void coins(Scene& s, float length) {
    static const auto mesh = [] {
        auto m = std::make_shared<Mesh>();
        m->append(*Mesh::cylinder(0.34f, 0.08f, 20), glm::rotate(glm::mat4(1), glm::radians(90.0f), {1, 0, 0}));
        return m;
    }();
    auto gold = std::make_shared<Material>("lit", Color{1.0f, 0.78f, 0.16f, 1});
    GameObject& root = s.create("Coins");
    for (float z0 = 8; z0 < length; z0 += kStagePeriod)
        for (int i = 0; i < 5; ++i)
            for (float x : {-2.0f, 2.0f}) {
                const float z = z0 + float(i) * 1.6f + (x > 0 ? 11 : 0);
                GameObject& coin = s.create("Coin", &root);
                coin.setPosition({x, 0.75f, z});
                coin.setEulerAngles({0, z * 25, 0});
                coin.add<MeshRenderer>(mesh, gold);
                coin.add<Spin>();
            }
}

// Fills its image over the splash's time.
class SplashBar : public Behaviour {
protected:
    void Update() override {
        if (auto* img = get<Image>()) img->setFillAmount(splash::shown());
    }
};

// The runner's model with its clips; returns the name of its run clip through `runClip`.
GameObject& runner(Scene& s, std::string& runClip) {
    GameObject& r = s.create("Sprinter");
    r.setPosition({0, 0, 4.5f});
    Animation& clips = r.add<Animation>();
    // The manager only lends its clip table: the splash plays the run clip itself.
    AnimationManager& manager = r.add<AnimationManager>();
    manager.setEnabled(false);
    characters::buildRunnerModel(s, r);
    characters::useRunnerClips(clips, manager);
    if (const auto& run = manager.runAnimation.animation) runClip = run->name;
    return r;
}

}  // namespace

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
    addSaveNotice(s);

    // The street, seen from behind the runner.
    buildStage(s, {.podium = false, .length = 130});
    coins(s, 130);
    GameObject& cam = s.create("Main Camera");
    cam.setPosition({0, 2.3f, -1.2f});
    cam.setEulerAngles({9, 0, 0});
    cam.add<Camera>().background = stageSky();
    buildSky(s, cam, 9, stageSky());
    GameObject& glide = s.create("Glide");
    StreetGlide& g = glide.add<StreetGlide>();
    g.camera = cam;
    g.runner = runner(s, g.clip);

    GameObject& root = ui::canvas(s, "Splash");
    root.add<splash>();
    ui::gradientImage(s, root, "Sky", Place::top(560), {0.30f, 0.56f, 0.98f, 0.9f}, {0.56f, 0.79f, 1.0f, 0});
    GameObject& frame = ui::frame(s, root);
    ui::picture(s, frame, "Glow", Place::from(ui::kTop, 0, -440, 1300, 700), uiart::glow(), {1, 1, 0.85f, 0.7f});
    ui::raisedLabel(s, frame, "Title", "LANERUN", Place::from(ui::kTop, 0, -430, 1040, 280), 184, palette::accent);

    // The tagline on a ribbon under the title.
    GameObject& ribbon = ui::panel(s, frame, "Ribbon", Place::from(ui::kTop, 0, -610, 760, 110), palette::ink, 40);
    ui::gradientImage(s, ribbon, "Face", Place::inset(5), {1.0f, 0.45f, 0.42f, 1}, {0.86f, 0.18f, 0.24f, 1}, 35);
    ui::raisedLabel(s, ribbon, "Subtitle", "RUN  \xC2\xB7  DODGE  \xC2\xB7  COLLECT", Place::fill(), 50);

    // Getting ready: a bar along the bottom.
    Image& bar = ui::bar(s, frame, "Progress", Place::from(ui::kBottom, 0, 300, 760, 64), palette::green);
    bar.gameObject().add<SplashBar>();
    ui::raisedLabel(s, frame, "Loading", "Getting ready...", Place::from(ui::kBottom, 0, 390, 900, 80), 48);
}
