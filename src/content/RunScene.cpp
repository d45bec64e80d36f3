// The run scene, top to bottom: light, runner, world (street, zombie, camera, fog), sound. Other
// parts of the run add themselves in the marked places.
#include "content/RunScene.h"

#include "content/BackKey.h"
#include "content/Characters.h"
#include "content/Creatures.h"
#include "content/PickupContent.h"
#include "content/PickupPictures.h"
#include "content/Props.h"
#include "content/RunHud.h"
#include "content/RunSounds.h"
#include "content/RunnerClips.h"
#include "content/RunnerProbe.h"
#include "content/Sounds.h"
#include "content/StreetArt.h"
#include "content/SwipeHints.h"
#include "content/WorldContent.h"
#include "flow/AudiosManager.h"
#include "meta/ShopMenu.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Animation.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/UI.h"
#include "platform/sound/Audio.h"
#include "run/AnimationManager.h"
#include "run/Controller.h"
#include "world/FX_Die.h"

#include <algorithm>
#include <cmath>

namespace {

// The player's object stands 0.35 below its capsule's bottom, so on the floor (y = 0) it is at -0.35.
constexpr Vector3 kPlayerStart{0, -0.35f, 0};

void setLighting() {
    RenderSettings::lightDirection = {-0.4f, -1.0f, 0.5f};
    RenderSettings::ambient = {0.45f, 0.48f, 0.55f, 1};
    // The fog belongs to the street: the world sets it to close before the street's far end.
}

// ---- runner ----

// The point the controller's probes start from: inside the capsule, 0.65 above the road. The downward
// lava probe (0.7) reaches just below the feet, and the head-on probe meets a low gate (underside 0.6).
// The point sinks with the capsule when the runner rolls (to 0.15 above the road), so a rolling runner
// (top 0.5) passes under the gate.
GameObject& buildRaycastPoint(Scene& scene, GameObject& player) {
    GameObject& point = scene.create("Raycast", &player);
    point.setLocalPosition({0, 1.0f, 0});
    point.add<RunnerProbe>();
    return point;
}

// A soft round blob: dark in the middle, fading out to the rim.
std::shared_ptr<Texture> blobTexture() {
    constexpr int kSize = 64;
    auto tex = Texture::make("blobShadow", kSize, kSize, Color{0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (float(x) + 0.5f) / (kSize / 2.0f) - 1, dy = (float(y) + 0.5f) / (kSize / 2.0f) - 1;
            const float fade = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) / 0.6f, 0.0f, 1.0f);
            tex->setPixel(x, y, {0, 0, 0, fade * fade * (3 - 2 * fade)});
        }
    return tex;
}

// The blob shadow, the child "ShadowPlane": a soft dark patch lying on the road under the runner.
// The controller scales it by 0.7 standing and 0.85 rolled up: the quad is sized so that it then
// stays about as wide as the runner's shoulders and no wider than the rolled-up runner.
GameObject& buildShadowPlane(Scene& scene, GameObject& player) {
    GameObject& shadow = scene.create("ShadowPlane", &player);
    shadow.setLocalPosition({0, 0.1f, -0.35f});
    shadow.setLocalEulerAngles({90, 0, 0});  // the quad faces up
    shadow.setLocalScale({0.7f, 0.7f, 0.1f});
    auto material = std::make_shared<Material>("transparent", Color{0, 0, 0, 0.5f});
    material->mainTexture = blobTexture();
    shadow.add<MeshRenderer>(Mesh::quad({0.85f, 0.95f}), std::move(material));
    return shadow;
}

GameObject& buildPlayer(Scene& scene) {
    GameObject& player = scene.create("Player").withTag("Player");
    player.setPosition(kPlayerStart);
    // Radius 0.25: the rolling capsule (a sphere at 0.6) then keeps its bottom where the standing one
    // has it (1.1 - 0.75 = 0.35), and the side probes (0.25) reach just to the capsule's skin.
    player.add<CharacterController>(CharacterController::Settings{.radius = 0.25f, .height = 1.5f, .center = {0, 1.1f, 0}});
    Controller& controller = player.add<Controller>();
    AnimationManager& animationManager = player.add<AnimationManager>();
    Animation& clips = player.add<Animation>();

    // The runner's body stands on the capsule's bottom, 0.35 above the player object.
    GameObject& model = characters::buildRunnerModel(scene, player);
    model.setLocalPosition({0, 0.35f, 0});
    characters::useRunnerClips(clips, animationManager);
    buildShadowPlane(scene, player);
    controller.raycast = &buildRaycastPoint(scene, player);

    const characters::RunnerProps props = characters::buildRunnerProps(scene, model);
    controller.jpuckObject = props.jpuckObject;
    controller.planeObject = props.planeObject;
    controller.magnetObject = props.magnetObject;
    controller.lTap = props.lTap;
    controller.rTap = props.rTap;
    controller.dieEffect = props.dieEffect;
    controller.shieldEffect = props.shieldEffect;
    props.dieSpin->add<FX_Die>().rotation = characters::kDieSpin;

    // The selected character's look, dressed by the shop's run-scene copy.
    const characters::RunnerExtras extras = characters::buildRunnerExtras(scene, model);
    ShopMenu& look = player.add<ShopMenu>();
    look.noMenu = true;
    look.skins = characters::characterSkins();
    look.characters = characters::characterOffers();
    look.PlayerMesh = model;
    look.kruk = extras.kruk;
    look.cap = extras.cap;
    look.spectate = extras.spectate;
    look.hair = extras.hair;
    look.sword = extras.sword;
    return player;
}

// ---- sound ----

AudioSource& loopingSource(GameObject& obj, std::shared_ptr<AudioClip> clip, float volume) {
    AudioSource& s = obj.add<AudioSource>();
    s.clip = std::move(clip);
    s.loop = true;
    s.playOnAwake = true;
    s.volume = volume;
    return s;
}

void buildSoundManager(Scene& scene) {
    GameObject& obj = scene.create("AudiosManager");
    AudiosManager& sound = obj.add<AudiosManager>();
    const sounds::Loop music = sounds::runMusic();
    sound.sourcebg = &loopingSource(obj, music.clip, music.volume);
    sound.sourcebg->ducked = true;  // dips under the stings
    sound.sourcebg->fade = 0.6f;    // and fades at a death rather than stopping dead
    Ref<AudioSource>* ambient[] = {&sound.rate1, &sound.rate2, &sound.rate3};
    for (int i = 0; i < 3; ++i) {
        const sounds::Loop loop = sounds::ambience(i + 1);
        *ambient[i] = &loopingSource(obj, loop.clip, loop.volume);
    }
    sound.musicClips = sounds::table();
    obj.add<sounds::RunSounds>().manager = sound;
    sounds::installButtonClicks();
    sounds::releaseMenuMusic();
}

}  // namespace

void prepareRunContent() {
    streetart::makePickupAtlas();
    streetart::lavaTexture();
    characters::mammothSkin();
    sounds::prepareRunSounds();
    prepareRunHudPictures();
    prepareSwipeHints();
    preparePickupPictures();
    prepareWorld();
}

void buildRunScene(Scene& scene, const RunSceneOptions& options) {
    setLighting();
    GameObject& player = buildPlayer(scene);
    // ---- World: street, zombie, camera rig and shader driver. ----
    addWorld(scene, player, {.flat = options.track == Track::Flat, .firstPiece = options.firstPiece});
    // ---- Game flow: HUD, pause, second chance and game over. ----
    const RunHud hud = addRunHud(scene);
    // The back key pauses the run and, on the pause panel, continues it.
    hud.canvas.add<BackKey>();
    // Until the player has made each swipe once, the first seconds of a run show how.
    addSwipeHints(scene, hud.canvas);
    // ---- Pickups: the pickup, look-ahead and magnet volumes travel with the player; the power-up
    //      list sits in the HUD's power panel, which game over hides. ----
    addPickupVolumes(scene, player, &hud.canvas);
    if (GameObject* list = hud.canvas.child("pwList")) {
        list->setParent(&hud.powerPanel, false);
        if (auto* rect = list->get<UIRect>()) {
            rect->anchorMin = {0, 0};
            rect->anchorMax = {1, 1};
            rect->offsetMin = rect->offsetMax = {0, 0};
        }
    }
    buildSoundManager(scene);
}
