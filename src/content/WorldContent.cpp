// The world of the run scene, top to bottom: street, zombie, camera, bend, shield volume.
#include "content/WorldContent.h"

#include "content/Creatures.h"
#include "content/LavaGlow.h"
#include "content/RoadBehind.h"
#include "content/Sky.h"
#include "content/TrackPieces.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Animation.h"
#include "platform/runtime/Render.h"
#include "run/CameraPos.h"
#include "run/CameraShake.h"
#include "world/Generation.h"
#include "world/ShaderSeting.h"
#include "world/ZombieController.h"
#include "world/ignoreColl.h"

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <stdexcept>

namespace {

// The bend of the curved world and the fog it fades into.
struct WorldBend {
    float moveX = 12;
    float moveY = 6;
    float distance = 60;
    Color fogColor{0.7f, 0.82f, 0.95f, 1};
};
const WorldBend kBend;
// The street ahead ends 50 to 67 units away; the fog closes before that.
constexpr float kFogStart = 28, kFogEnd = 56;

// ---- street ----

void buildStreet(Scene& scene, const track::Look& look, const WorldOptions& options) {
    GameObject& street = scene.create("Generation");
    Generation& generation = street.add<Generation>();
    generation.buildPrefs = track::buildingPieces(look);
    generation.floorPref = track::floorPiece(look);
    generation.obstraclePrefs = options.flat ? std::vector<Template>{track::floorPiece(look)} : track::obstaclePieces(look);
    if (!options.firstPiece.empty()) {
        // A preview: the first obstacle piece drawn is this one, whichever the draw chose; the street
        // goes on as it would have after it.
        const Template first = track::obstaclePieceNamed(look, options.firstPiece);
        if (!first) throw std::invalid_argument("no track piece \"" + options.firstPiece + "\"");
        auto pending = std::make_shared<bool>(true);
        for (Template& t : generation.obstraclePrefs)
            t = [drawn = t, first, pending](Scene& s) -> GameObject& {
                if (!*pending) return drawn(s);
                *pending = false;
                return first(s);
            };
    }
    GameObject& behind = scene.spawn(track::roadLook(look), {0, 0, -track::kObstacleLength});
    RoadBehind& road = behind.add<RoadBehind>();
    road.generation = &generation;
    road.pieceLength = track::kObstacleLength;
    // One pulse for every patch of lava: they share the material.
    street.add<LavaGlow>().material = look->lava;
}

// ---- zombie ----

// Returns the zombie's material, which bends with the street.
std::shared_ptr<Material> buildZombie(Scene& scene) {
    // Its body stands on the road although it follows the runner's object, which is below the road.
    const characters::ZombieParts z = characters::buildZombie(scene, nullptr, track::kFeetAboveOrigin);
    z.zombie->setPosition({0, 0, -1.5f});
    z.zombie->add<ZombieController>().meshZombie = z.meshZombie;
    Material& body = z.meshZombie->ownMaterial();
    body.shader = "curved";
    return z.meshZombie->material;
}

// ---- camera ----

// The camera rides high enough over the runner to look past the blocks, gates and bars in the
// lanes beside and behind it (a lane change just past a block is where it loses sight, for a few
// frames), and pitches down far enough to keep the runner in the lower half of the screen with the
// street ahead above it.
constexpr float kCameraPitch = 24;             // degrees down, as the follow keeps it
constexpr Vector3 kCameraOffset{0, 3.8f, -5};  // from the player; the follow uses y and z

// The follow moves the rig after the player; the shake jolts the camera inside it.
void buildCameraRig(Scene& scene) {
    GameObject& rig = scene.create("CameraRig");
    rig.setPosition(kCameraOffset);
    rig.setEulerAngles({kCameraPitch, 0, 0});
    CameraPos& follow = rig.add<CameraPos>();
    follow.startPos = kCameraOffset;
    follow.angle = kCameraPitch;
    GameObject& camera = scene.create("Main Camera", &rig);
    camera.add<Camera>().background = kBend.fogColor;
    camera.add<CameraShake>();
    buildSky(scene, camera, kCameraPitch, kBend.fogColor);
}

// ---- bend ----

void buildShaderDriver(Scene& scene, const track::Look& look, const std::shared_ptr<Material>& zombie) {
    ShaderSeting& bend = scene.create("ShaderSeting").add<ShaderSeting>();
    bend.blocksMaterialList = look->curvedMaterials();
    bend.blocksMaterialList.push_back(zombie);
    bend.moveX = kBend.moveX;
    bend.moveY = kBend.moveY;
    bend.distance = kBend.distance;
    bend.fogColor = kBend.fogColor;
    RenderSettings::fogColor = kBend.fogColor;
    RenderSettings::fogStart = kFogStart;
    RenderSettings::fogEnd = kFogEnd;
}

// ---- shield ----

// Reaches a little ahead of the runner and over its whole height, clear of the road below.
void buildClearingVolume(Scene& scene, GameObject& player) {
    GameObject& volume = scene.create("IgnoreColl", &player);
    volume.setLocalPosition({0, track::kFeetAboveOrigin + 1.1f, 0.8f});
    volume.add<BoxCollider>(Vector3(1.2f, 2.0f, 2.0f), Vector3(0, 0, 0), true);
    volume.add<ignoreColl>();
}

}  // namespace

void prepareWorld() { prepareSky(kCameraPitch, kBend.fogColor); }

void addWorld(Scene& scene, GameObject& player, const WorldOptions& options) {
    const track::Look look = track::makeStreetLook();
    buildStreet(scene, look, options);
    const auto zombie = buildZombie(scene);
    buildCameraRig(scene);
    buildShaderDriver(scene, look, zombie);
    buildClearingVolume(scene, player);
}
