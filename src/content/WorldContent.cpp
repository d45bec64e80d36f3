// The world of the run scene, top to bottom: street, zombie, camera, bend, shield volume.
#include "content/WorldContent.h"

#include "content/TrackPieces.h"
#include "platform/Animation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "run/CameraPos.h"
#include "run/CameraShake.h"
#include "world/Generation.h"
#include "world/ShaderSeting.h"
#include "world/ZombieController.h"
#include "world/ignoreColl.h"

#include <glm/gtc/matrix_transform.hpp>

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
}

// ---- zombie ----

struct Limb {
    Vector3 centre, size;
    Color tint;  // over the zombie's paint: skin stays, rags darken
};

// Standing on its feet at y = 0, facing +Z with its arms stretched out after the runner.
const Limb kZombieBody[] = {
    {{-0.17f, 0.4f, 0}, {0.26f, 0.8f, 0.28f}, {0.5f, 0.42f, 0.55f, 1}},
    {{0.17f, 0.4f, 0}, {0.26f, 0.8f, 0.28f}, {0.5f, 0.42f, 0.55f, 1}},
    {{0, 1.18f, 0}, {0.62f, 0.76f, 0.34f}, {0.62f, 0.5f, 0.42f, 1}},
    {{0, 1.8f, 0.04f}, {0.4f, 0.42f, 0.4f}, {1, 1, 1, 1}},
    {{-0.4f, 1.42f, 0.34f}, {0.18f, 0.18f, 0.72f}, {1, 1, 1, 1}},
    {{0.4f, 1.42f, 0.34f}, {0.18f, 0.18f, 0.72f}, {1, 1, 1, 1}},
};

std::shared_ptr<Mesh> zombieMesh() {
    auto mesh = std::make_shared<Mesh>();
    for (const Limb& l : kZombieBody) {
        auto part = Mesh::box(l.size);
        part->colors.assign(part->vertices.size(), l.tint);
        mesh->append(*part, glm::translate(glm::mat4(1), l.centre));
    }
    return mesh;
}

std::vector<std::shared_ptr<const AnimationClip>> zombieClips(Vector3 rest) {
    using P = AnimationCurve::Property;
    auto run = std::make_shared<AnimationClip>();
    run->name = "ZombieRun";
    run->length = 0.5f;
    run->wrapMode = WrapMode::Loop;
    run->curves = {
        {"Body", P::Position, {{0, rest}, {0.25f, rest + Vector3(0, 0.08f, 0)}, {0.5f, rest}}},
        {"Body", P::Rotation, {{0, {10, 0, -5}}, {0.25f, {10, 0, 5}}, {0.5f, {10, 0, -5}}}},
    };
    auto attack = std::make_shared<AnimationClip>();
    attack->name = "ZombieAttack";
    attack->length = 0.8f;
    attack->wrapMode = WrapMode::ClampForever;
    attack->curves = {
        {"Body", P::Position, {{0, rest}, {0.4f, rest + Vector3(0, 0, 0.45f)}, {0.8f, rest + Vector3(0, -0.05f, 0.35f)}}},
        {"Body", P::Rotation, {{0, {10, 0, 0}}, {0.4f, {35, 0, 0}}, {0.8f, {25, 0, 0}}}},
    };
    return {run, attack};
}

void buildZombie(Scene& scene, const track::Look& look) {
    GameObject& zombie = scene.create("Zombie");
    zombie.setPosition({0, 0, -1.5f});
    // The body stands on the road although the zombie follows the runner's object, which is below it.
    const Vector3 rest{0, track::kFeetAboveOrigin, 0};
    GameObject& body = scene.create("Body", &zombie);
    body.setLocalPosition(rest);
    MeshRenderer& mesh = body.add<MeshRenderer>(zombieMesh(), look->paint("zombie"));
    zombie.add<Animation>(zombieClips(rest));
    zombie.add<ZombieController>().meshZombie = &mesh;
}

// ---- camera ----

// The follow moves the rig after the player; the shake jolts the camera inside it.
void buildCameraRig(Scene& scene) {
    GameObject& rig = scene.create("CameraRig");
    rig.setPosition({0, 2.6f, -5});
    rig.setEulerAngles({20, 0, 0});
    rig.add<CameraPos>();
    GameObject& camera = scene.create("Main Camera", &rig);
    camera.add<Camera>();
    camera.add<CameraShake>();
}

// ---- bend ----

void buildShaderDriver(Scene& scene, const track::Look& look) {
    ShaderSeting& bend = scene.create("ShaderSeting").add<ShaderSeting>();
    bend.blocksMaterialList = look->curvedMaterials();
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

void addWorld(Scene& scene, GameObject& player, const WorldOptions& options) {
    const track::Look look = track::makeStreetLook();
    buildStreet(scene, look, options);
    buildZombie(scene, look);
    buildCameraRig(scene);
    buildShaderDriver(scene, look);
    buildClearingVolume(scene, player);
}
