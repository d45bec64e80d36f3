// The run scene, top to bottom: light, street, runner, camera, sound. Other parts of the run add
// themselves in the marked places.
#include "content/RunScene.h"

#include "content/FloorStreamer.h"
#include "content/PickupContent.h"
#include "content/RunnerContent.h"
#include "flow/AudiosManager.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "run/AnimationManager.h"
#include "run/Controller.h"

namespace {

constexpr float kPieceLength = 16.8f;
constexpr float kStreetWidth = 7.5f;
// The player's object stands 0.35 below its capsule's bottom, so on the floor (y = 0) it is at -0.35.
constexpr Vector3 kPlayerStart{0, -0.35f, 0};

struct Look {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

void setLighting() {
    RenderSettings::lightDirection = {-0.4f, -1.0f, 0.5f};
    RenderSettings::ambient = {0.45f, 0.48f, 0.55f, 1};
    RenderSettings::fogColor = {0.7f, 0.82f, 0.95f, 1};
    RenderSettings::fogStart = 60;
    RenderSettings::fogEnd = 160;
}

// ---- street ----

void buildStreet(Scene& scene, Track track) {
    // Both kinds of track are plain floor until the track streamer arrives; it replaces this object
    // (obstacle pieces only of floor for Track::Flat).
    (void)track;
    GameObject& street = scene.create("Street");
    FloorStreamer& streamer = street.add<FloorStreamer>();
    streamer.pieceLength = kPieceLength;
    streamer.piece = floorPiece();
}

// ---- runner ----

// The point the controller's probes start from: inside the capsule, low enough that the downward
// lava probe (0.7) reaches 0.15 below the feet.
GameObject& buildRaycastPoint(Scene& scene, GameObject& player) {
    GameObject& point = scene.create("Raycast", &player);
    point.setLocalPosition({0, 0.9f, 0});
    return point;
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

    buildRunnerModel(scene, player);
    addRunnerClips(clips, animationManager);
    buildShadowPlane(scene, player);
    controller.raycast = &buildRaycastPoint(scene, player);

    const RunnerProps props = buildRunnerProps(scene, player);
    controller.jpuckObject = props.jetpack;
    controller.planeObject = props.plane;
    controller.magnetObject = props.magnet;
    controller.lTap = props.bootL;
    controller.rTap = props.bootR;
    controller.dieEffect = props.dieEffect;
    controller.shieldEffect = props.shieldEffect;

    // ---- Pickups: the pickup, look-ahead, magnet and obstacle-clearing volumes travel with the
    //      player; add them as children here. ----
    addPickupVolumes(scene, player);
    return player;
}

// ---- camera ----

void buildCamera(Scene& scene) {
    // Placed behind and above the start; the camera follow takes it from there once it arrives.
    GameObject& cam = scene.create("Main Camera");
    cam.setPosition(kPlayerStart + Vector3(0, 2.6f, -5));
    cam.setEulerAngles({20, 0, 0});
    cam.add<Camera>();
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
    sound.sourcebg = &loopingSource(obj, runMusic(), 0.5f);
    sound.rate1 = &loopingSource(obj, ambientLoop(1), 0.3f);
    sound.rate2 = &loopingSource(obj, ambientLoop(2), 0.2f);
    sound.rate3 = &loopingSource(obj, ambientLoop(3), 0.2f);
    sound.musicClips = runSoundTable();
}

}  // namespace

Template floorPiece() {
    // Meshes and materials are made once and shared by every piece.
    const Look road{Mesh::box({kStreetWidth, 1, kPieceLength}), std::make_shared<Material>("lit", Color{0.32f, 0.33f, 0.36f, 1})};
    const Look line{Mesh::box({0.08f, 0.01f, kPieceLength * 0.6f}), std::make_shared<Material>("lit", Color{0.92f, 0.92f, 0.85f, 1})};
    const Look kerb{Mesh::box({0.3f, 0.1f, kPieceLength}), std::make_shared<Material>("lit", Color{0.7f, 0.7f, 0.72f, 1})};
    return [road, line, kerb](Scene& s) -> GameObject& {
        GameObject& piece = s.create("FloorPiece").withTag("Floor");
        GameObject& surface = s.create("Road", &piece).withTag("Floor");
        surface.setLocalPosition({0, -0.5f, kPieceLength / 2});
        surface.add<BoxCollider>(Vector3(kStreetWidth, 1, kPieceLength));
        surface.add<MeshRenderer>(road.mesh, road.material);
        // Lane markings between the three lanes, and kerbs at the edges.
        for (float x : {-1.0f, 1.0f}) {
            GameObject& mark = s.create("LaneLine", &piece);
            mark.setLocalPosition({x, 0.005f, kPieceLength / 2});
            mark.add<MeshRenderer>(line.mesh, line.material);
        }
        for (float x : {-kStreetWidth / 2, kStreetWidth / 2}) {
            GameObject& edge = s.create("Kerb", &piece);
            edge.setLocalPosition({x, 0.05f, kPieceLength / 2});
            edge.add<MeshRenderer>(kerb.mesh, kerb.material);
        }
        return piece;
    };
}

void buildRunScene(Scene& scene, const RunSceneOptions& options) {
    setLighting();
    buildStreet(scene, options.track);
    // ---- World: buildings, obstacles, the zombie and the shader driver go here. ----
    buildPlayer(scene);
    buildCamera(scene);
    // ---- Game flow: GameControll with its HUD and panels goes here. ----
    buildSoundManager(scene);
}
