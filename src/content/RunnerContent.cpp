/*
 * Builds a runner out of boxes and spheres, with the clips that move it, the props it can wear and
 * its shadow. The curves find body parts by path, such as "Model/ArmL", so the object names given
 * in buildRunnerModel and the paths in the clip table must change together. Small curve helpers
 * feed the pose functions, these feed clipTable, and addRunnerClips hands each entry to both the
 * clip player and the manager. The model, the props and the shadow are separate children of the
 * player, so a curve on "Model" tilts or lifts the body without moving the other two.
 */
#include "content/RunnerContent.h"

#include "platform/Render.h"

#include <string>
#include <utility>

namespace {

// ---- the body ----

std::shared_ptr<Material> lit(Color c) { return std::make_shared<Material>("lit", c); }

// The name is more than a label: the clips' curve paths are made of these names, joined by slashes
// from the player's child downwards. The position is relative to the parent.
GameObject& part(Scene& scene, GameObject& parent, const char* name, Vector3 at) {
    GameObject& obj = scene.create(name, &parent);
    obj.setLocalPosition(at);
    return obj;
}

// The mesh sits on the object itself, so a turn of that object spins the box about the object's
// own origin; limb adds a child to get a hinge at one end instead. Each call makes a new material,
// so recolouring one box leaves the others alone.
void addBox(GameObject& obj, Vector3 size, Color color) {
    obj.add<MeshRenderer>(Mesh::box(size), lit(color));
}

// A limb that turns about its top end: the pivot object, and its mesh hanging below it.
void limb(Scene& scene, GameObject& parent, const char* name, Vector3 pivot, float length, float thickness, Color c) {
    // Clips turn this pivot, not the mesh. The mesh centre is half a length lower, so the box's
    // top end stays at the pivot: a leg of 0.66 hung at 0.66 reaches down to exactly 0, the
    // model's origin.
    GameObject& p = part(scene, parent, name, pivot);
    GameObject& mesh = part(scene, p, "Mesh", {0, -length / 2, 0});
    addBox(mesh, {thickness, length, thickness}, c);
}

constexpr Color kShirt{0.15f, 0.45f, 0.85f, 1};
constexpr Color kSkin{0.96f, 0.78f, 0.62f, 1};
constexpr Color kTrousers{0.2f, 0.22f, 0.3f, 1};

// ---- clips ----

using Prop = AnimationCurve::Property;

AnimationCurve curve(const char* path, Prop prop, std::vector<Keyframe> keys) {
    return AnimationCurve{path, prop, std::move(keys)};
}
AnimationCurve turn(const char* path, std::vector<Keyframe> keys) { return curve(path, Prop::Rotation, std::move(keys)); }
AnimationCurve move(const char* path, std::vector<Keyframe> keys) { return curve(path, Prop::Position, std::move(keys)); }

// A swing to +amplitude and back through -amplitude over one pass.
AnimationCurve swing(const char* path, Vector3 amplitude, float length) {
    // Both ends are at zero, so a looping clip has no jump at the seam. With length 0.7 the peaks
    // fall at 0.175 and 0.525 seconds. Pass the clip's own length, or the swing will not fill one
    // pass.
    return turn(path, {{0, {0, 0, 0}}, {length / 4, amplitude}, {3 * length / 4, -amplitude}, {length, {0, 0, 0}}});
}
// Eases from one pose to another over the clip and holds it.
AnimationCurve toPose(const char* path, Vector3 from, Vector3 to, float length) {
    return turn(path, {{0, from}, {length, to}});
}
// Two equal keys pin the part for the whole clip, whatever angle the clip before it left there.
AnimationCurve hold(const char* path, Vector3 pose, float length) { return turn(path, {{0, pose}, {length, pose}}); }

// The clip is const because the clip player and the manager's set are both given the same one.
std::shared_ptr<const AnimationClip> clip(const char* name, float length, WrapMode wrap, std::vector<AnimationCurve> curves) {
    return std::make_shared<const AnimationClip>(AnimationClip{name, length, wrap, std::move(curves)});
}

// Position curves on "Model" set its whole local position, not an offset, so their keys start from
// this value. A key of plain zero would drop the body by 0.35.
constexpr Vector3 kModelAt{0, 0.35f, 0};  // feet on the capsule's bottom
constexpr Vector3 kArmsUp{-150, 0, 0};
constexpr Vector3 kTuck{-70, 0, 0};
// A positive X turn tips the top of the body forward, so the flyer leans 60 degrees from upright.
constexpr Vector3 kFlyPitch{60, 0, 0};

std::vector<AnimationCurve> runCycle(float length) {
    // Each arm swings against the leg on its own side: at a quarter of the pass LegL is at 40 and
    // ArmL at -35. The body rises 0.06 twice per pass, once for each stride, and is back at its
    // start height at the half and at the end.
    return {swing("Model/LegL", {40, 0, 0}, length), swing("Model/LegR", {-40, 0, 0}, length),
            swing("Model/ArmL", {-35, 0, 0}, length), swing("Model/ArmR", {35, 0, 0}, length),
            move("Model", {{0, kModelAt}, {length / 4, kModelAt + Vector3(0, 0.06f, 0)}, {length / 2, kModelAt},
                           {3 * length / 4, kModelAt + Vector3(0, 0.06f, 0)}, {length, kModelAt}})};
}

// Leans the whole model over and back while the legs keep running. The roll is a rotation curve on
// "Model" and the bob in runCycle is a position curve on it, so the two don't compete. Positive
// roll tips towards the runner's left, negative to the right. A full stride is squeezed into the
// given length: at 0.35 seconds the legs go twice as fast as in the 0.7 second run clip at speed
// 1.
std::vector<AnimationCurve> lean(float roll, float length) {
    auto c = runCycle(length);
    c.push_back(turn("Model", {{0, {0, 0, 0}}, {length / 2, {0, 0, roll}}, {length, {0, 0, 0}}}));
    return c;
}

// The roll is added on top of the forward pitch and is gone again by the end, so a left or right
// clip finishes in the pose of the straight one. With roll 0 all three keys are equal and the body
// just holds its pitch.
std::vector<AnimationCurve> flyPose(float roll, float length) {
    return {turn("Model", {{0, kFlyPitch}, {length / 2, kFlyPitch + Vector3(0, 0, roll)}, {length, kFlyPitch}}),
            hold("Model/ArmL", {-170, 0, 0}, length), hold("Model/ArmR", {-170, 0, 0}, length),
            swing("Model/LegL", {10, 0, 0}, length), swing("Model/LegR", {-10, 0, 0}, length)};
}

// As in flyPose, the roll peaks halfway and returns to zero, which lets the side clips end where
// the looping one starts.
std::vector<AnimationCurve> planePose(float roll, float length) {
    return {turn("Model", {{0, {0, 0, 0}}, {length / 2, {0, 0, roll}}, {length, {0, 0, 0}}}),
            hold("Model/ArmL", {0, 0, 80}, length), hold("Model/ArmR", {0, 0, -80}, length)};
}

// One clip per state: name, length in seconds, wrap, playback speed and curves.
struct ClipEntry {
    // A pointer to a member says which of the manager's sets this entry fills, so one loop can
    // assign them all without a name lookup.
    AnimationManager::AnimationSet AnimationManager::*set;
    std::shared_ptr<const AnimationClip> clip;
    float speed;
};

// Builds every clip afresh on each call, so two calls give separate clip objects.
std::vector<ClipEntry> clipTable() {
    using AM = AnimationManager;
    constexpr auto Loop = WrapMode::Loop;
    constexpr auto Hold = WrapMode::ClampForever;  // one pass, then the last pose
    // Used for both the clip's length and its curves' keys, which must agree for the loop to close
    // cleanly.
    constexpr float runLength = 0.7f;
    // Clips that follow one another share their end poses, so change them in pairs. jumpStart2
    // ends with the legs at -50 and -20 and ArmL at -120, jumpLoop holds those angles, and jumpEnd
    // starts from them. In the same way flyUp ends in the pitch and arm angles of flyPose, and
    // planeUp in the arm angles of planePose. In die the body lies on its back from 0.6 seconds
    // on, lifted by 0.15 because the torso is 0.28 deep and reaches 0.14 behind its middle.
    return {
        {&AM::idleAnimation, clip("idle", 2, Loop, {swing("Model/ArmL", {0, 0, 4}, 2), swing("Model/ArmR", {0, 0, -4}, 2)}), 1},
        {&AM::idleAnimation2, clip("idle2", 1.6f, Hold, {turn("Model/ArmR", {{0, {0, 0, 0}}, {0.4f, {0, 0, 150}}, {0.8f, {0, 0, 120}}, {1.2f, {0, 0, 150}}, {1.6f, {0, 0, 0}}})}), 1},
        {&AM::selectAnimation, clip("select", 1.2f, Hold, {move("Model", {{0, kModelAt}, {0.6f, kModelAt + Vector3(0, 0.4f, 0)}, {1.2f, kModelAt}}),
                                                           toPose("Model/ArmL", {0, 0, 0}, kArmsUp, 0.6f), toPose("Model/ArmR", {0, 0, 0}, kArmsUp, 0.6f)}), 1},
        // The run clip's speed is scaled by the run speed: at the starting speed 3.5 it plays at 1.
        {&AM::runAnimation, clip("run", runLength, Loop, runCycle(runLength)), 1 / 3.5f},
        {&AM::turnLeftAnimation, clip("turnLeft", 0.35f, Hold, lean(12, 0.35f)), 1},
        {&AM::turnRightAnimation, clip("turnRight", 0.35f, Hold, lean(-12, 0.35f)), 1},
        {&AM::rollAnimation, clip("roll", 0.55f, Hold, {curve("Model", Prop::Scale, {{0, {1, 1, 1}}, {0.1f, {1, 0.55f, 1}}, {0.45f, {1, 0.55f, 1}}, {0.55f, {1, 1, 1}}}),
                                                         turn("Model/Body", {{0, {0, 0, 0}}, {0.275f, {-180, 0, 0}}, {0.55f, {-360, 0, 0}}}),
                                                         hold("Model/LegL", kTuck, 0.55f), hold("Model/LegR", kTuck, 0.55f)}), 1},
        {&AM::jumpStartAnimation, clip("jumpStart", 0.3f, Hold, {toPose("Model/LegL", {0, 0, 0}, kTuck, 0.3f), toPose("Model/LegR", {0, 0, 0}, kTuck, 0.3f),
                                                                  toPose("Model/ArmL", {0, 0, 0}, kArmsUp, 0.3f), toPose("Model/ArmR", {0, 0, 0}, kArmsUp, 0.3f)}), 1},
        {&AM::jumpStartAnimation2, clip("jumpStart2", 0.25f, Hold, {toPose("Model/LegL", {0, 0, 0}, {-50, 0, 0}, 0.25f), toPose("Model/LegR", {0, 0, 0}, {-20, 0, 0}, 0.25f),
                                                                     toPose("Model/ArmL", {0, 0, 0}, {-120, 0, 0}, 0.25f)}), 1},
        {&AM::jumpLoopAnimation, clip("jumpLoop", 0.3f, Hold, {hold("Model/LegL", {-50, 0, 0}, 0.3f), hold("Model/LegR", {-20, 0, 0}, 0.3f),
                                                                hold("Model/ArmL", {-120, 0, 0}, 0.3f)}), 1},
        {&AM::jumpEndAnimation, clip("jumpEnd", 0.3f, Hold, {toPose("Model/LegL", {-50, 0, 0}, {0, 0, 0}, 0.3f), toPose("Model/LegR", {-20, 0, 0}, {0, 0, 0}, 0.3f),
                                                              toPose("Model/ArmL", {-120, 0, 0}, {0, 0, 0}, 0.3f)}), 1},
        {&AM::flyAnimation, clip("fly", 1, Loop, flyPose(0, 1)), 1},
        {&AM::flyUpAnimation, clip("flyUp", 0.8f, Hold, {toPose("Model", {0, 0, 0}, kFlyPitch, 0.8f), toPose("Model/ArmL", {0, 0, 0}, {-170, 0, 0}, 0.8f),
                                                          toPose("Model/ArmR", {0, 0, 0}, {-170, 0, 0}, 0.8f)}), 1},
        {&AM::flyLeftAnimation, clip("flyLeft", 0.4f, Hold, flyPose(25, 0.4f)), 1},
        {&AM::flyRightAnimation, clip("flyRight", 0.4f, Hold, flyPose(-25, 0.4f)), 1},
        {&AM::planeAnimation, clip("plane", 1, Loop, planePose(0, 1)), 1},
        {&AM::planeUpAnimation, clip("planeUp", 0.8f, Hold, {toPose("Model/ArmL", {0, 0, 0}, {0, 0, 80}, 0.8f), toPose("Model/ArmR", {0, 0, 0}, {0, 0, -80}, 0.8f)}), 1},
        {&AM::planeLeftAnimation, clip("planeLeft", 0.4f, Hold, planePose(20, 0.4f)), 1},
        {&AM::planeRightAnimation, clip("planeRight", 0.4f, Hold, planePose(-20, 0.4f)), 1},
        {&AM::lavaAnimation, clip("lava", 0.8f, Hold, {move("Model", {{0, kModelAt}, {0.3f, kModelAt + Vector3(0, 0.5f, 0)}, {0.8f, kModelAt}}),
                                                        swing("Model/ArmL", {0, 0, 60}, 0.8f), swing("Model/ArmR", {0, 0, -60}, 0.8f)}), 1},
        {&AM::dieAnimation, clip("die", 1, Hold, {turn("Model", {{0, {0, 0, 0}}, {0.6f, {-90, 0, 0}}, {1, {-90, 0, 0}}}),
                                                   move("Model", {{0, kModelAt}, {0.6f, kModelAt + Vector3(0, 0.15f, 0)}, {1, kModelAt + Vector3(0, 0.15f, 0)}})}), 1},
    };
}

}  // namespace

// Heights here are measured from the soles, since kModelAt already lifts the whole model.
GameObject& buildRunnerModel(Scene& scene, GameObject& player) {
    GameObject& model = part(scene, player, "Model", kModelAt);
    // Body is a sibling of the head and limbs, not their parent, so the roll clip can spin it
    // about its own centre while the legs stay tucked. It spans 0.65 to 1.25 and so just overlaps
    // the leg tops at 0.66.
    addBox(part(scene, model, "Body", {0, 0.95f, 0}), {0.5f, 0.6f, 0.28f}, kShirt);
    GameObject& head = part(scene, model, "Head", {0, 1.45f, 0});
    head.add<MeshRenderer>(Mesh::sphere(0.2f), lit(kSkin));
    limb(scene, model, "ArmL", {-0.33f, 1.22f, 0}, 0.55f, 0.13f, kSkin);
    limb(scene, model, "ArmR", {0.33f, 1.22f, 0}, 0.55f, 0.13f, kSkin);
    limb(scene, model, "LegL", {-0.13f, 0.66f, 0}, 0.66f, 0.18f, kTrousers);
    limb(scene, model, "LegR", {0.13f, 0.66f, 0}, 0.66f, 0.18f, kTrousers);
    return model;
}

// Gives the player and the manager the same clip objects, replacing whatever the manager's sets
// held before.
void addRunnerClips(Animation& clips, AnimationManager& manager) {
    for (const ClipEntry& e : clipTable()) {
        clips.addClip(e.clip);
        manager.*e.set = AnimationManager::AnimationSet{e.clip, e.speed};
    }
    // Must match the name given to the run clip in clipTable.
    clips.defaultClip = "run";
}

RunnerProps buildRunnerProps(Scene& scene, GameObject& player) {
    // The explicit reference return type matters: without it the lambda would return a GameObject
    // by value, and the pointers taken below would not point at the scene's object.
    auto hidden = [&](const char* name, Vector3 at) -> GameObject& {
        GameObject& obj = part(scene, player, name, at);
        obj.setActive(false);
        return obj;
    };
    // Starts with every pointer null; each is set below to an object the scene created, so it is
    // good only while that object exists.
    RunnerProps p{};

    p.jetpack = &hidden("FlyPack", {0, 1.3f, -0.25f});
    addBox(part(scene, *p.jetpack, "Tank", {0, 0, 0}), {0.4f, 0.5f, 0.2f}, {0.75f, 0.75f, 0.8f, 1});
    // The flame's top meets the tank's bottom: both are at -0.25, from -0.4 + 0.15 and 0 - 0.25.
    addBox(part(scene, *p.jetpack, "Flame", {0, -0.4f, 0}), {0.25f, 0.3f, 0.12f}, {1, 0.55f, 0.1f, 1});

    p.plane = &hidden("Plane", {0, 0.3f, 0});
    addBox(part(scene, *p.plane, "Wings", {0, 0, 0}), {2.6f, 0.08f, 0.6f}, {0.9f, 0.2f, 0.2f, 1});
    addBox(part(scene, *p.plane, "Hull", {0, -0.1f, 0.2f}), {0.4f, 0.25f, 1.6f}, {0.95f, 0.95f, 0.95f, 1});

    p.magnet = &hidden("MagnetProp", {0.45f, 1.0f, 0.2f});
    addBox(*p.magnet, {0.12f, 0.3f, 0.12f}, {0.85f, 0.1f, 0.1f, 1});

    // Props are placed from the player's origin, so heights include the model's 0.35: the boot's
    // centre at 0.42 is 0.07 above the soles, and its x matches the leg's 0.13.
    p.bootL = &hidden("BootL", {-0.13f, 0.42f, 0.05f});
    addBox(*p.bootL, {0.22f, 0.16f, 0.34f}, {0.1f, 0.85f, 0.3f, 1});
    p.bootR = &hidden("BootR", {0.13f, 0.42f, 0.05f});
    addBox(*p.bootR, {0.22f, 0.16f, 0.34f}, {0.1f, 0.85f, 0.3f, 1});

    p.dieEffect = &hidden("DieEffect", {0, 1.9f, 0});
    p.dieEffect->add<MeshRenderer>(Mesh::sphere(0.3f), std::make_shared<Material>("unlit", Color{1, 0.9f, 0.2f, 1}));

    p.shieldEffect = &hidden("ShieldEffect", {0, 1.1f, 0});
    p.shieldEffect->add<MeshRenderer>(Mesh::sphere(1.0f), std::make_shared<Material>("transparent", Color{0.4f, 0.8f, 1, 0.3f}));
    return p;
}

GameObject& buildShadowPlane(Scene& scene, GameObject& player) {
    GameObject& shadow = part(scene, player, "ShadowPlane", {0, 0.1f, -0.35f});
    shadow.setLocalEulerAngles({90, 0, 0});  // the quad faces up
    // The scale acts along the quad's own axes, before the turn, so the two 0.7 values set its
    // size on the ground. The 0.1 lies along its normal, where a flat quad has no thickness to
    // change.
    shadow.setLocalScale({0.7f, 0.7f, 0.1f});
    shadow.add<MeshRenderer>(Mesh::quad({1, 1}), std::make_shared<Material>("transparent", Color{0, 0, 0, 0.45f}));
    return shadow;
}
