/*
 * Builds the zombie, the mammoth and the boom gate as trees of scene nodes, with their meshes,
 * textures, materials and animation clips made in code. The zombie reuses the runner's joints and
 * is drawn through one renderer by a RigidSkin, while the mammoth and the gate carry a renderer on
 * each moving part. Clips find their nodes by path below the object that holds the Animation, so a
 * node renamed or moved in a builder needs the same change in its curves. Mammoth and gate meshes
 * come from a cache keyed by name and are shared between copies, as are the textures.
 */
#include "content/Creatures.h"

#include "content/Characters.h"
#include "content/ModelKit.h"
#include "content/RigidSkin.h"
#include "content/RunnerClips.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>

namespace characters {

namespace {

using kit::at;
using kit::hex;
using kit::PixelRect;
using kit::roundedRect;
using Prop = AnimationCurve::Property;

// Arms 1.12 times the runner's length, and torn cloth. Meshes, joint pivots and clips must take
// the same style, or the forearms and hands would come away from the longer arms.
const FigureStyle kZombieStyle{1.12f, true};

Look zombieLook() {
    // The values follow the order of Look's fields: name, skin, hair, hair style, top, shirt,
    // accent. Fields not set here or below keep Look's defaults.
    Look l{"Zombie", hex(0x86B95B), hex(0x27301F), Look::HairStyle::Spiky, Look::Top::Rags, hex(0x6E7F8F), hex(0x58636E)};
    l.undead = true;
    l.eyes = hex(0xC62828);
    l.trousers = hex(0x5B4636);
    l.shoes = hex(0x3B2A1E);
    l.soles = hex(0x241A12);
    return l;
}

// ---- zombie poses ----

// Hunched low (so the runner stays in sight over it from the camera behind), arms reaching out
// level ahead, the head jutting and lolling.
Pose lurch() {
    // Right foot down, left arm furthest out.
    Pose p;
    p.lift = {0, -0.02f, 0};
    p.hips = {18, -10, 4};
    p.torso = {42, 12, -6};
    p.head = {-48, 10, 16};
    // Pitches add up down the joint tree, and negative swings an arm forward. Hips 18 and torso 42
    // lean the chest 60 degrees, so -150 leaves the left arm at about -90, level ahead, and -132
    // leaves the right at -72. The head's -48 likewise brings the face back to about 12.
    p.armL = {-150, 0, -4}, p.foreL = {-8, 0, 0}, p.handL = {25, 0, 0};
    p.armR = {-132, 0, 8}, p.foreR = {-14, 0, 0}, p.handR = {30, 0, 0};
    p.legR = {-45, 0, 0}, p.shinR = {40, 0, 0}, p.footR = {-8, 0, 0};
    p.legL = {12, 0, 0}, p.shinL = {70, 0, 0}, p.footL = {20, 0, 0};
    return p;
}

Pose lurchPush() {
    Pose p;
    // The body sinks 0.05 lower than in lurch() while the left leg swings through from 12 to -52
    // with its knee bent to 80. Alternating the two poses gives the run its bob.
    p.lift = {0, -0.07f, 0};
    p.hips = {18, -2, 0};
    p.torso = {44, 4, -2};
    p.head = {-50, 4, 12};
    p.armL = {-158, 0, -6}, p.foreL = {-12, 0, 0}, p.handL = {20, 0, 0};
    p.armR = {-138, 0, 6}, p.foreR = {-18, 0, 0}, p.handR = {25, 0, 0};
    p.legR = {0, 0, 0}, p.shinR = {45, 0, 0}, p.footR = {25, 0, 0};
    p.legL = {-52, 0, 0}, p.shinL = {80, 0, 0}, p.footL = {0, 0, 0};
    return p;
}

Pose lunge(float left, float right, float turn) {
    // Arms at the given swings (degrees forward), head and chest turned towards the busier arm.
    // Crouched over a fallen runner, leaning in from the side the body stands on.
    Pose p;
    p.lift = {0.1f, -0.1f, 0.2f};
    p.hips = {24, -22, 0};
    p.torso = {40, turn, 0};
    // The yaw of -turn undoes the chest's turn, so the head stays with the hips' heading and only
    // rolls: a turn of 8 gives a yaw of -8 and a roll of 6.4.
    p.head = {-36, -turn, turn * 0.8f};
    // The swings come in as positive degrees forward and are negated for the joint. With hips 24
    // and torso 40, a swing of 160 puts the arm at about -96, just above level, and 70 leaves it
    // hanging near -6.
    p.armL = {-left, 0, -10}, p.foreL = {-25, 0, 0}, p.handL = {30, 0, 0};
    p.armR = {-right, 0, 10}, p.foreR = {-25, 0, 0}, p.handR = {30, 0, 0};
    p.legL = {-55, 0, -10}, p.shinL = {80, 0, 0}, p.footL = {-20, 0, 0};
    p.legR = {5, 0, 10}, p.shinR = {70, 0, 0}, p.footR = {-10, 0, 0};
    return p;
}

// ---- the mammoth's fur ----

constexpr int kBeastSize = 64;
// Pixel areas as x, y, width, height. Fur fills everything from row 16 up, and the flat colours
// sit in 8x8 cells in the rows below, so the two must not grow into each other.
constexpr PixelRect kFur{0, 16, 64, 48};
constexpr PixelRect kIvory{0, 0, 8, 8}, kEye{8, 0, 8, 8}, kGlint{16, 0, 8, 8}, kPink{24, 0, 8, 8};
constexpr PixelRect kNail{32, 0, 8, 8}, kDarkFur{40, 0, 8, 8}, kEarInside{48, 0, 8, 8};

std::shared_ptr<Texture> furTexture() {
    // Painted on the first call and shared from then on; the initialisation of a function's static
    // is thread-safe. Changing the picture through one user changes it for the others.
    static const std::shared_ptr<Texture> tex = [] {
        auto t = Texture::make("mammoth", kBeastSize, kBeastSize, hex(0x7A4A2A));
        kit::Painter p(*t);
        // This painter works in coordinates relative to the fur area, so 0, 0 here is row 16 of
        // the texture. The flat cells further down go through p, in whole-texture coordinates.
        kit::Painter fur = p.in(kFur);
        fur.gradient({0, 0, 64, 48}, hex(0x6B3A1F), hex(0xA0622F));
        // Locks of shaggy hair, short strokes darker and lighter, hanging down.
        for (int i = 0; i < 90; ++i) {
            // 29 shares no factor with 64, nor 47 with 48, so the strokes scatter without a random
            // generator and the picture comes out the same on each run. Stroke 1 starts at 29, 47
            // and is 6 long; stroke 2 starts at 58, 46 and is 5 long.
            const float x = float((i * 29) % 64), y = float((i * 47) % 48);
            const float len = 5 + float((i * 13) % 7);
            const Color c = i % 3 == 0 ? hex(0x55301A) : (i % 3 == 1 ? hex(0xB8773F) : hex(0x7E4724));
            fur.line(x, y, x + float((i % 5) - 2) * 0.6f, y - len, c, 1.4f);
        }
        fur.speckle({0, 0, 64, 48}, 0.06f, 7);
        p.fill(kIvory, hex(0xF3E9D2));
        p.fill(kEye, hex(0x1A1210));
        p.fill(kGlint, hex(0xFFFFFF));
        p.fill(kPink, hex(0xC9807A));
        p.fill(kNail, hex(0xE6D8B8));
        p.fill(kDarkFur, hex(0x432614));
        p.fill(kEarInside, hex(0x6A3A22));
        return t;
    }();
    return tex;
}

Mesh furred(Mesh m, float shade = 0.35f) {
    // The mapping needs the texture's size to turn pixel areas into texture coordinates, so it
    // must be the size furTexture() was made with.
    kit::mapBox(m, kit::BoxUV::all(kFur), kBeastSize);
    kit::shadeBottom(m, shade);
    return m;
}
Mesh solid(Mesh m, PixelRect r) {
    kit::mapSwatch(m, r, kBeastSize);
    return m;
}

// A ring across a body that runs along +Z: lofted up y, then laid along z by kLengthwise.
kit::Ring across(float z, float w, float h, float cy) { return roundedRect(z, w, h, std::min(w, h) * 0.45f, {0, -cy}); }
// The quarter turn carries y to +Z and z to -Y, which is why across() negates cy: a ring with cy
// 0.16 is lofted around z = -0.16 and ends up around y = +0.16.
const glm::mat4 kLengthwise = at({0, 0, 0}, {90, 0, 0});

Mesh beastLeg() {
    // The origin is the hip joint and the sole lies at y = -1.05, so a leg's pivot must stand 1.05
    // above the ground. The first ring, at 0.12, reaches up into the body to hide the joint when
    // the leg swings.
    Mesh leg = furred(kit::loft({kit::ellipse(0.12f, 0.22f, 0.22f, 8), kit::ellipse(-0.3f, 0.23f, 0.22f, 8),
                                 kit::ellipse(-0.82f, 0.2f, 0.2f, 8), kit::ellipse(-0.95f, 0.24f, 0.24f, 8),
                                 kit::ellipse(-1.05f, 0.24f, 0.24f, 8)}),
                      0.45f);
    for (int i = -1; i <= 1; ++i)
        kit::add(leg, solid(kit::ellipsoid({0.06f, 0.05f, 0.04f}, 6, 3), kNail), at({0.12f * float(i), -1.0f, 0.22f}));
    return leg;
}

Mesh trunkSegment(float r0, float r1, float length) {
    // The upper ring starts 0.02 above the joint, so it overlaps the part above and leaves no gap
    // when the trunk bends.
    return furred(kit::loft({kit::ellipse(0.02f, r0, r0, 8), kit::ellipse(-length, r1, r1, 8)}), 0.1f);
}

// A creature's meshes are made on first use and shared by every copy after that: the street spawns
// its hazards again and again. They are only drawn, so only the GPU needs them once uploaded.
std::shared_ptr<Mesh> once(const char* name, const std::function<Mesh()>& make) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<Mesh>> made;
    // The lock is held while make() runs, so a maker must not call once() itself: the mutex is not
    // recursive.
    const std::lock_guard<std::mutex> hold(lock);
    // The name alone is the key: a second maker under a name already used is not run and gets the
    // first one's mesh. If make() throws, the entry stays empty and the next call tries again.
    auto& mesh = made[name];
    if (!mesh) {
        mesh = kit::share(make(), name);
        mesh->releaseData = true;
    }
    return mesh;
}

std::shared_ptr<Material> skinOf(const CreatureMaterials& with) {
    // A material passed in is shared by the parts that use it. Otherwise each call makes a new one
    // over the shared fur texture, so parts can be changed one by one.
    if (with.skin) return with.skin;
    auto material = kit::lit();
    material->mainTexture = furTexture();
    return material;
}

std::shared_ptr<Material> plainOf(const CreatureMaterials& with, bool glowing = false) {
    // The caller's material wins even over glowing, so lamps are unlit only when none is given.
    if (with.plain) return with.plain;
    return glowing ? kit::unlit() : kit::lit();
}

void drawPart(GameObject& obj, const char* name, const CreatureMaterials& with, const std::function<Mesh()>& make) {
    obj.add<MeshRenderer>(once(name, make), skinOf(with));
}

std::shared_ptr<const AnimationClip> clip(const char* name, float length, WrapMode wrap,
                                          std::vector<AnimationCurve> curves) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->wrapMode = wrap;
    c->curves = std::move(curves);
    return c;
}

// Rotation keys about X only, at the given times.
AnimationCurve pitch(const char* path, const std::vector<float>& times, const std::vector<float>& degrees) {
    AnimationCurve c{path, Prop::Rotation, {}};
    // Stops at the end of the shorter list, so a missing angle drops the last keys without any
    // error. Y and Z are keyed to 0, so a joint that needs them has to have its curve written out,
    // as the tail does.
    for (size_t i = 0; i < times.size() && i < degrees.size(); ++i) c.keys.push_back({times[i], {degrees[i], 0, 0}});
    return c;
}

}  // namespace

// ---- the zombie ----

std::shared_ptr<Texture> zombieSkin() {
    static const std::shared_ptr<Texture> skin = paintSkin(zombieLook(), "zombie");
    return skin;
}

std::vector<std::shared_ptr<const AnimationClip>> zombieClips(const std::string& bodyPath) {
    const auto pivots = jointPivots(kZombieStyle);
    const Pose a = lurch(), b = lurchPush();
    // The stride's second half is the first with left and right exchanged: pose a at 0, its mirror
    // at 0.3. The last key repeats the first so that the loop closes without a jump.
    auto run = poseClip("ZombieRun", 0.6f, WrapMode::Loop,
                        {{0, a}, {0.15f, b}, {0.3f, mirrored(a)}, {0.45f, mirrored(b)}, {0.6f, a}}, bodyPath, pivots);
    // The arms claw by turns: the left is far forward at 0 (160 against 70) and the right at 0.5
    // (70 against 160). Here too the first and last keys must stay equal.
    auto attack = poseClip("ZombieAttack", 1.0f, WrapMode::Loop,
                           {{0, lunge(160, 70, 0)},
                            {0.25f, lunge(65, 120, -8)},
                            {0.5f, lunge(70, 160, 0)},
                            {0.75f, lunge(120, 65, 8)},
                            {1.0f, lunge(160, 70, 0)}},
                           bodyPath, pivots);
    return {run, attack};
}

ZombieParts buildZombie(Scene& scene, GameObject* parent, float feetAboveOrigin) {
    GameObject& zombie = scene.create("Zombie", parent);
    GameObject& body = kit::node(scene, zombie, kZombieBody, {kZombieAside, feetAboveOrigin, 0});
    // Scaling the body node scales joints, pivots and parts together, so the pivots below stay in
    // unscaled units.
    body.setLocalScale(Vector3(kZombieSize));
    // The joints carry no renderers of their own: the skin draws them all through one.
    const auto pivots = jointPivots(kZombieStyle);
    const auto meshes = figureMeshes(kZombieStyle);
    std::array<GameObject*, kJointCount> made{};
    RigidSkin& skin = body.add<RigidSkin>();
    for (int i = 0; i < kJointCount; ++i) {
        const JointDef& j = runnerJoints()[size_t(i)];
        GameObject& up = j.parent < 0 ? body : *made[size_t(j.parent)];
        // The table lists parents before children, so made[j.parent] is already set here. The
        // position comes from the style's pivots and not from j.at, which knows nothing of the
        // longer arms.
        made[size_t(i)] = &kit::node(scene, up, j.name, pivots[size_t(i)]);
        skin.parts.push_back({made[size_t(i)], meshes[size_t(i)]});
    }
    auto material = kit::lit();
    material->mainTexture = zombieSkin();
    // This mesh starts empty and belongs to one zombie, because its shape follows that zombie's
    // pose. Taking it from once() would make all zombies share one pose.
    MeshRenderer& renderer = body.add<MeshRenderer>(std::make_shared<Mesh>(), std::move(material));
    renderer.mesh->name = "Zombie";
    skin.target = renderer;
    // The Animation sits on the outer node, one level above the body, so the clips' paths have to
    // begin with the body's name.
    Animation& anim = zombie.add<Animation>(zombieClips(kZombieBody), "ZombieRun");
    // Start in the run's first pose, so that the body is right before the first frame.
    anim.Play("ZombieRun");
    // Sampling poses the joints and the rebuild then shapes the mesh from them; in the other order
    // the mesh would show the unposed joints. The rebuild also needs the skin's parts and target
    // set first.
    anim.sample();
    skin.rebuild();
    return {&zombie, &renderer};
}

// ---- the mammoth ----

std::shared_ptr<Texture> mammothSkin() { return furTexture(); }

GameObject& buildMammoth(Scene& scene, GameObject* parent, const CreatureMaterials& with) {
    GameObject& root = scene.create("Mammoth", parent);
    // The body turns about the hind hips, so rearing up lifts the front.
    GameObject& hips = kit::node(scene, root, "Hips", {0, 1.55f, -0.7f});
    drawPart(hips, "MammothBody", with, [] {
        // The body is laid lengthwise before it is furred, so the bottom shading falls on the
        // belly. Furred upright, it would fall on the rear ring, which is the lowest one in the
        // loft.
        Mesh body = furred(kit::placed(kit::loft({across(-0.55f, 0.45f, 0.45f, -0.05f), across(-0.3f, 0.75f, 0.7f, 0),
                                                  across(0.5f, 0.85f, 0.8f, 0.05f), across(1.2f, 0.8f, 0.86f, 0.16f),
                                                  across(1.7f, 0.6f, 0.66f, 0.16f), across(1.92f, 0.34f, 0.4f, 0.1f)}),
                                       kLengthwise));
        // A shaggy fringe hanging from the belly and flanks.
        for (int i = 0; i < 9; ++i) {
            // Nine rows of tufts run from z = -0.2 to 1.56, tilted -4, 0 and 4 degrees in turn so
            // that the fringe looks uneven.
            const float z = -0.2f + 0.22f * float(i);
            for (float s : {-1.0f, 1.0f})
                kit::add(body, solid(kit::block({0.08f, 0.4f, 0.2f}, 0.02f), kDarkFur),
                         at({s * 0.78f, -0.62f, z}, {float(i % 3) * 4 - 4, 0, s * 6}));
            kit::add(body, solid(kit::block({0.5f, 0.3f, 0.18f}, 0.03f), kDarkFur), at({0, -0.72f, z}));
        }
        return body;
    });

    GameObject& head = kit::node(scene, hips, "Head", {0, 0.25f, 1.85f});
    drawPart(head, "MammothHead", with, [] {
        Mesh skull = furred(kit::loft(
            {roundedRect(-0.45f, 0.32f, 0.3f, 0.12f, {0, 0.05f}), roundedRect(-0.1f, 0.45f, 0.42f, 0.17f),
             roundedRect(0.3f, 0.42f, 0.4f, 0.17f, {0, -0.05f}), roundedRect(0.58f, 0.24f, 0.24f, 0.1f, {0, -0.1f})}));
        for (float s : {-1.0f, 1.0f}) {
            kit::add(skull, solid(kit::ellipsoid({0.055f, 0.065f, 0.04f}, 8, 4), kEye),
                     at({s * 0.33f, 0.06f, 0.31f}, {0, s * 35, 0}));
            kit::add(skull, solid(kit::ball(0.018f, 6, 3), kGlint), at({s * 0.345f, 0.09f, 0.34f}));
            kit::add(skull, furred(kit::ellipsoid({0.07f, 0.36f, 0.3f}, 8, 5), 0.2f),
                     at({s * 0.45f, 0.02f, -0.12f}, {0, s * 25, s * 10}));
            // The inner ear is a thinner copy set 0.05 further out and 0.04 further forward, so
            // that it shows on the ear's surface instead of being buried in it.
            kit::add(skull, solid(kit::ellipsoid({0.02f, 0.26f, 0.2f}, 8, 4), kEarInside),
                     at({s * 0.5f, 0.02f, -0.08f}, {0, s * 25, s * 10}));
            // Tusks sweeping down, forwards and up.
            const float x = s;
            // One radius for each point of the path; the final 0 draws the tusk to a tip.
            kit::add(skull, solid(kit::tube({{x * 0.22f, -0.28f, 0.32f},
                                             {x * 0.27f, -0.58f, 0.55f},
                                             {x * 0.3f, -0.74f, 0.86f},
                                             {x * 0.25f, -0.68f, 1.14f},
                                             {x * 0.17f, -0.46f, 1.32f}},
                                            {0.075f, 0.068f, 0.056f, 0.04f, 0}, 7),
                                  kIvory));
        }
        return skull;
    });
    // The trunk: four segments that curl.
    const float radii[] = {0.17f, 0.145f, 0.12f, 0.095f, 0.07f};
    // Segment i is drawn lengths[i + 1] long, and the next joint hangs by that same entry: Trunk1
    // is 0.34 long and Trunk2's joint lies 0.34 below it. Radii pair up likewise, Trunk1 ending at
    // 0.145 where Trunk2 begins. Change either use of the index and the trunk comes apart.
    const float lengths[] = {0.34f, 0.34f, 0.3f, 0.28f, 0.24f};
    GameObject* up = &head;
    for (int i = 0; i < 4; ++i) {
        static const char* const names[] = {"Trunk1", "Trunk2", "Trunk3", "Trunk4"};
        const Vector3 joint = i == 0 ? Vector3(0, -0.25f, 0.42f) : Vector3(0, -lengths[i], 0);
        // Each segment becomes the parent of the next, so a bend carries everything below it and
        // the clip's paths grow by one name per segment.
        up = &kit::node(scene, *up, names[i], joint);
        const float r0 = radii[i], r1 = radii[i + 1], length = lengths[i + 1];
        const bool tip = i == 3;
        drawPart(*up, names[i], with, [=] {
            Mesh seg = trunkSegment(r0, r1, length);
            // The last segment ends at -0.24, so the pink disc at -0.27 sits just beyond its end.
            if (tip) kit::add(seg, solid(kit::cylinder(0.075f, 0.06f, 0.03f, 8), kPink), at({0, -0.27f, 0}));
            return seg;
        });
    }
    for (float s : {-1.0f, 1.0f}) {
        // The front legs hang from the hips and rise when the body rears, while the hind legs hang
        // from the root and stay planted. Both pivots stand at 1.05, the front ones as 1.55 - 0.5,
        // which puts the soles on the ground.
        GameObject& leg = kit::node(scene, hips, s < 0 ? "LegFL" : "LegFR", {s * 0.5f, -0.5f, 1.3f});
        drawPart(leg, "LegFront", with, beastLeg);
        GameObject& hind = kit::node(scene, root, s < 0 ? "LegBL" : "LegBR", {s * 0.5f, 1.05f, -0.75f});
        drawPart(hind, "LegBack", with, beastLeg);
    }
    // The resting tilt of 10 equals the first key of the tail's curve, so the tail does not jump
    // when the clip starts.
    GameObject& tail = kit::node(scene, hips, "Tail", {0, 0.15f, -0.52f}, {10, 0, 0});
    drawPart(tail, "Tail", with, [] {
        Mesh tailMesh = furred(kit::tube({{0, 0, 0}, {0, -0.2f, -0.12f}, {0, -0.45f, -0.16f}}, {0.06f, 0.045f, 0.03f}, 6),
                               0.1f);
        kit::add(tailMesh, solid(kit::ellipsoid({0.07f, 0.12f, 0.07f}, 6, 4), kDarkFur), at({0, -0.52f, -0.16f}));
        return tailMesh;
    });

    // A ring of dust where the front feet land; it is grown and flattened by the stomp.
    GameObject& dust = kit::node(scene, root, "Dust", {0, 0.08f, 1.05f});
    dust.add<MeshRenderer>(
        once("Dust",
             [] {
                 Mesh puffs;
                 for (int i = 0; i < 9; ++i) {
                     // Nine puffs, 40 degrees apart on a circle of radius 0.62. With an odd number
                     // the two colours cannot alternate all the way round: puffs 8 and 0 are
                     // neighbours of the same shade.
                     const float a = glm::two_pi<float>() * float(i) / 9;
                     Mesh puff = kit::ellipsoid({0.26f, 0.18f, 0.26f}, 7, 4);
                     kit::mapSwatch(puff, {0, 0, 1, 1}, 1);
                     kit::tint(puff, i % 2 ? hex(0xE3D5B8) : hex(0xCDBB98));
                     kit::add(puffs, puff, at({std::cos(a) * 0.62f, 0.04f * float(i % 3), std::sin(a) * 0.62f}));
                 }
                 return puffs;
             }),
        plainOf(with));
    // Too small to be seen, yet not zero, as a zero scale would leave the node's matrix without an
    // inverse. It equals the dust curve's first and last keys.
    dust.setLocalScale({0.001f, 0.001f, 0.001f});

    // The beats shared by the pitch curves: the body is highest at 0.6 and lands at 0.85, the
    // moment the dust appears. Every angle list below needs nine values to match.
    const std::vector<float> t = {0, 0.35f, 0.6f, 0.75f, 0.85f, 0.95f, 1.2f, 1.4f, 1.5f};
    AnimationCurve dustGrow{"Dust",
                            Prop::Scale,
                            {{0, Vector3(0.001f)},
                             {0.84f, Vector3(0.001f)},
                             {0.85f, {0.35f, 0.35f, 0.35f}},
                             {0.95f, {1.1f, 0.8f, 1.1f}},
                             {1.2f, {1.7f, 0.5f, 1.7f}},
                             {1.45f, {2.1f, 0.15f, 2.1f}},
                             {1.5f, Vector3(0.001f)}}};
    AnimationCurve wag{"Hips/Tail",
                       Prop::Rotation,
                       {{0, {10, 0, 0}},
                        {0.35f, {20, 0, 10}},
                        {0.6f, {35, 0, -10}},
                        {0.75f, {25, 0, 10}},
                        {0.85f, {5, 0, 0}},
                        {0.95f, {15, 0, -8}},
                        {1.2f, {10, 0, 5}},
                        {1.5f, {10, 0, 0}}}};
    // Negative hip pitch lifts the front: at -24 degrees the front leg pivots, 1.3 ahead of the
    // hips, rise by about 0.57. The legs' own angles come on top of that. The clip plays once, so
    // each curve ends on its starting value and the mammoth comes to rest as it stood.
    auto stomp = clip("Mamont", 1.5f, WrapMode::Once,
                      {pitch("Hips", t, {0, -8, -24, -15, 2, -1, 0, 0, 0}),
                       pitch("Hips/Head", t, {0, -10, -15, -8, 12, 5, -3, 0, 0}),
                       pitch("Hips/Head/Trunk1", t, {-10, -30, -75, -40, 15, 5, -25, -12, -10}),
                       pitch("Hips/Head/Trunk1/Trunk2", t, {-15, -25, -45, -30, -5, -10, -25, -18, -15}),
                       pitch("Hips/Head/Trunk1/Trunk2/Trunk3", t, {-15, -25, -35, -30, -10, -15, -20, -16, -15}),
                       pitch("Hips/Head/Trunk1/Trunk2/Trunk3/Trunk4", t, {-20, -30, -40, -35, -15, -20, -25, -22, -20}),
                       pitch("Hips/LegFL", t, {0, -15, -40, -25, 4, 0, 0, 0, 0}),
                       pitch("Hips/LegFR", t, {0, -10, -30, -30, 0, 2, 0, 0, 0}), wag, dustGrow});
    // Stand in the clip's first pose until it plays.
    const float rest[] = {-10, -15, -15, -20};
    // Walks down the trunk through first children, setting the same angles as the first keys of
    // the four trunk curves; change them together. Anything put under a trunk joint ahead of the
    // next segment would lead the walk astray.
    GameObject* seg = head.child("Trunk1");
    for (float r : rest) {
        if (!seg) break;
        seg->setLocalEulerAngles({r, 0, 0});
        seg = seg->children().empty() ? nullptr : seg->children().front();
    }
    root.add<Animation>(std::vector<std::shared_ptr<const AnimationClip>>{stomp}, "Mamont");
    return root;
}

// ---- the boom gate ----

GameObject& buildBoomGate(Scene& scene, GameObject* parent, const CreatureMaterials& with) {
    GameObject& root = scene.create("BoomGate", parent);
    auto coloured = [](Mesh m, Color c) {
        // The mapping covers the whole picture and the colour comes from the vertex tint, so
        // differently coloured parts can share one plain material.
        kit::mapSwatch(m, {0, 0, 1, 1}, 1);
        kit::tint(m, c);
        return m;
    };
    const Color red = hex(0xE53935), white = hex(0xF5F5F5), grey = hex(0x5A606B);
    root.add<MeshRenderer>(
        once("GatePost",
             [&] {
                 Mesh post;
                 kit::add(post, coloured(kit::block({0.5f, 0.08f, 0.5f}, 0.02f), grey), at({0, 0.04f, 0}));
                 // The four stripes stack from the base's top at 0.08 up to 1.12. The housing
                 // spans 1.05 to 1.35, so it swallows the top of the last stripe and leaves no
                 // seam.
                 for (int i = 0; i < 4; ++i)
                     kit::add(post, coloured(kit::block({0.2f, 0.26f, 0.2f}, 0.01f), i % 2 ? white : red),
                              at({0, 0.08f + 0.13f + 0.26f * float(i), 0}));
                 kit::add(post, coloured(kit::block({0.34f, 0.3f, 0.32f}, 0.04f), hex(0xFFC61A)), at({0, 1.2f, 0}));
                 kit::add(post, coloured(kit::block({0.34f, 0.06f, 0.2f}, 0.02f), grey), at({0, 1.37f, -0.05f}));
                 return post;
             }),
        plainOf(with));

    // One mesh serves both lamps. The maker captures local variables by reference, which works
    // because once() runs it before returning and keeps only the mesh.
    const auto lampMesh = once("Lamp", [&] { return coloured(kit::ellipsoid({0.07f, 0.07f, 0.05f}, 8, 4), hex(0xFF2A1A)); });
    for (float s : {-1.0f, 1.0f}) {
        // On top of the housing, clear of the arm, facing the runner.
        GameObject& lamp = kit::node(scene, root, s < 0 ? "LampL" : "LampR", {s * 0.09f, 1.43f, -0.05f});
        lamp.add<MeshRenderer>(lampMesh, plainOf(with, true));
    }

    // The node's origin is the hinge and the bar is modelled along +X, so 0 degrees about Z is
    // closed and 85 is almost upright. The arm starts raised, as in the swing's first key.
    GameObject& arm = kit::node(scene, root, "Arm", {0, kGateHeight, -0.26f}, {0, 0, 85});
    arm.add<MeshRenderer>(
        once("GateArm",
             [&] {
                 Mesh bar;
                 // Stripes 0.44 long, centred at 0.34, 0.78 and so on, cover the bar from 0.12 to
                 // 2.32. Starting at red, an odd number of them ends in red as well.
                 for (int i = 0; i < 5; ++i)
                     kit::add(bar, coloured(kit::block({0.44f, 0.1f, 0.07f}, 0.015f), i % 2 ? white : red),
                              at({0.12f + 0.22f + 0.44f * float(i), 0, 0}));
                 kit::add(bar, coloured(kit::block({0.08f, 0.08f, 0.075f}, 0.02f), red), at({kGateReach + 0.02f, 0, 0}));
                 kit::add(bar, coloured(kit::block({0.3f, 0.2f, 0.12f}, 0.03f), hex(0x2E3138)), at({-0.2f, 0, 0}));
                 // The hinge disc is turned a quarter about X so that its axis runs along Z, the
                 // axis the arm swings about.
                 kit::add(bar, coloured(kit::cylinder(0.07f, 0.07f, 0.1f, 10), grey), at({0, 0, 0.05f}, {90, 0, 0}));
                 return bar;
             }),
        plainOf(with));

    // Down with a bounce; the lamps take turns.
    AnimationCurve swing{"Arm",
                         Prop::Rotation,
                         {{0, {0, 0, 85}},
                          {0.25f, {0, 0, 80}},
                          {0.55f, {0, 0, -6}},
                          {0.65f, {0, 0, 3}},
                          {0.75f, {0, 0, -1.5f}},
                          {0.85f, {0, 0, 0}},
                          {1, {0, 0, 0}}}};
    auto blink = [](const char* path, bool first) {
        AnimationCurve c{path, Prop::Scale, {}};
        // Seven keys from 0 to 0.9 alternate between full size and 0.3, starting large when first
        // is true. The left lamp is therefore large while the right one is small, and the reverse
        // 0.15 later.
        for (int i = 0; i <= 6; ++i) c.keys.push_back({0.15f * float(i), Vector3((i % 2 == 0) == first ? 1.0f : 0.3f)});
        // Both lamps end at full size; without this key the right one would stop at 0.3, its value
        // at 0.9.
        c.keys.push_back({1, Vector3(1)});
        return c;
    };
    auto gate = clip("Gate", 1, WrapMode::Once, {swing, blink("LampL", true), blink("LampR", false)});
    root.add<Animation>(std::vector<std::shared_ptr<const AnimationClip>>{gate}, "Gate");
    return root;
}

}  // namespace characters
