/*
 * Builds the things a runner can wear, ride or hold, each from simple solids tinted in code, and
 * hangs them on the model while it is set up. `buildRunnerProps` calls one builder per prop and
 * keeps pointers to the results. A builder makes a hidden node on a joint or the model root,
 * merges painted pieces into a mesh, and gives moving or see-through parts child nodes of their
 * own. Looping clips then drive those children by name, so a child's name and its curve's name
 * have to stay the same.
 */
#include "content/Props.h"

#include "content/Characters.h"
#include "content/ModelKit.h"
#include "platform/runtime/Animation.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace characters {

namespace {

using kit::at;
using kit::hex;

// A piece coloured by its corners over the skins' white swatch.
Mesh paint(Mesh m, Color c) {
    // The colour is stored in the mesh and not in the material, which lets pieces of many colours
    // merge into one mesh drawn with one material.
    kit::mapSwatch(m, swatch(White), kSkinSize);
    kit::tint(m, c);
    return m;
}

// A hidden prop object on a joint (or on the model root).
GameObject& prop(Scene& scene, GameObject& model, JointId on, const char* name, Vector3 place, Vector3 euler = {0, 0, 0}) {
    // `kJointCount` stands for "no joint" and picks the model root. A joint that isn't found falls
    // back to the root too, so the prop still gets built, but its offset was chosen for the joint
    // and will put it elsewhere.
    GameObject* parent = on == kJointCount ? &model : joint(model, on);
    GameObject& obj = kit::node(scene, parent ? *parent : model, name, place, euler);
    // The builders go on adding parts and clips to the hidden object, and none of them shows it
    // again; that is up to the holder of `RunnerProps`.
    obj.setActive(false);
    return obj;
}

// Takes the mesh by value and moves it on, so a caller that hands over its mesh with `std::move`
// has to add every piece first.
void draw(GameObject& obj, Mesh mesh, std::shared_ptr<Material> material, const char* name) {
    obj.add<MeshRenderer>(kit::share(std::move(mesh), name), std::move(material));
}

// A looping clip of a prop's own parts, playing from the start whenever the prop is live.
void loopClip(GameObject& obj, const char* name, float length, std::vector<AnimationCurve> curves) {
    // Each curve names a child of `obj`. Its last key should fall at `length` and repeat the pose
    // of its first, or the part jumps when the loop restarts.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = WrapMode::Loop;
    clip->curves = std::move(curves);
    Animation& anim = obj.add<Animation>();
    anim.addClip(clip);
    anim.Play(name);
}

using Prop = AnimationCurve::Property;

const Color kMetal = hex(0xC9D1DB), kDarkMetal = hex(0x4A505C), kRed = hex(0xE53935), kYellow = hex(0xFFC61A);

}  // namespace

// Worn on the back, which is -z: the runner faces +z. Both sides come from one loop with `s` as -1
// and 1, so a change to one tank changes its mirror image as well.
GameObject& buildJetPack(Scene& scene, GameObject& model) {
    GameObject& pack = prop(scene, model, Torso, "FlyPack", {0, 0.24f, -0.16f});
    Mesh body;
    kit::add(body, paint(kit::block({0.3f, 0.36f, 0.05f}, 0.015f), hex(0x3A3F4A)));
    for (float s : {-1.0f, 1.0f}) {
        const float x = s * 0.1f;
        // A cylinder grows up from the point it is placed at: this tank runs from -0.2 to 0.2,
        // where its cap sits, and the nozzle below runs from -0.29 up to -0.2.
        kit::add(body, paint(kit::cylinder(0.085f, 0.085f, 0.4f, 10), kRed), at({x, -0.2f, -0.09f}));
        kit::add(body, paint(kit::ellipsoid({0.085f, 0.065f, 0.085f}, 10, 4), kMetal), at({x, 0.2f, -0.09f}));
        // The bands are 0.004 wider than the tank, so they stand clear of its surface and don't
        // vanish into it or flicker against it.
        kit::add(body, paint(kit::cylinder(0.089f, 0.089f, 0.035f, 10), kYellow), at({x, 0.06f, -0.09f}));
        kit::add(body, paint(kit::cylinder(0.089f, 0.089f, 0.02f, 10), kDarkMetal), at({x, -0.16f, -0.09f}));
        // Nozzles flaring downwards.
        kit::add(body, paint(kit::cylinder(0.07f, 0.045f, 0.09f, 10), kDarkMetal), at({x, -0.29f, -0.09f}));
        // Straps over the shoulders.
        kit::add(body, paint(kit::block({0.045f, 0.022f, 0.3f}), hex(0x2B2F38)), at({s * 0.1f, 0.2f, 0.15f}));
    }
    draw(pack, std::move(body), kit::lit(), "FlyPack");

    // The flames: a white-hot core in a yellow flame, inside an orange glow.
    std::vector<AnimationCurve> flicker;
    // The flames are nodes of their own because the clip scales them, which pieces merged into the
    // pack's mesh couldn't do alone.
    for (float s : {-1.0f, 1.0f}) {
        const char* name = s < 0 ? "FlameL" : "FlameR";
        GameObject& flame = kit::node(scene, pack, name, {s * 0.1f, -0.3f, -0.09f});
        Mesh core;
        // The half turn points the cone's tip down. Its wide end stays at the node's origin by the
        // nozzle, so stretching the node lengthens the flame downwards only.
        kit::add(core, paint(kit::cylinder(0.06f, 0, 0.3f, 8), hex(0xFFB020)), at({0, 0, 0}, {180, 0, 0}));
        kit::add(core, paint(kit::cylinder(0.035f, 0, 0.17f, 8), hex(0xFFF6C8)), at({0, -0.01f, 0}, {180, 0, 0}));
        draw(flame, std::move(core), kit::unlit(), name);
        GameObject& glow = kit::node(scene, flame, "Glow", {0, 0.02f, 0});
        draw(glow, paint(kit::cylinder(0.09f, 0, 0.42f, 8), hex(0xFF6A1A)), kit::transparent({1, 1, 1, 0.45f}), "Glow");
        // Shifts only the two middle keys: 0.04 and 0.08 on the left, 0.08 and 0.12 on the right.
        // Both flames still start and end at rest, and the shift must stay below 0.08 to keep the
        // keys in order before 0.16.
        const float a = s < 0 ? 0 : 0.04f;  // the two flames out of step
        flicker.push_back(
            {name,
             Prop::Scale,
             {{0, {1, 1, 1}}, {0.04f + a, {0.85f, 1.3f, 0.85f}}, {0.08f + a, {1.05f, 0.85f, 1.05f}}, {0.16f, {1, 1, 1}}}});
    }
    loopClip(pack, "JetFlame", 0.16f, std::move(flicker));
    return pack;
}

GameObject& buildPlane(Scene& scene, GameObject& model) {
    // Under the hips: the runner sits on the fuselage with its legs down inside.
    GameObject& plane = prop(scene, model, Hips, "Plane", {0, -0.12f, 0});
    // A fuselage ring across the length: z along the plane, its half width and height, its centre.
    auto ring = [](float z, float w, float h, float cy) {
        // Turning the loft by 90 degrees about x sends its y to +z and its z to -y, hence the
        // minus sign: a centre of -0.2 goes in as +0.2 and comes out at -0.2.
        return kit::roundedRect(z, w, h, std::min(w, h) * 0.45f, {0, -cy});
    };
    const glm::mat4 lengthwise = at({0, 0, 0}, {90, 0, 0});  // a loft up y becomes a loft along +z
    Mesh body;
    // The rings run from tail to nose in rising z. The tallest, at 0.35, tops out at -0.2 + 0.24 =
    // 0.04, which is 0.08 below the hips because the plane hangs 0.12 under them.
    kit::add(body,
             paint(kit::loft({ring(-1.25f, 0.04f, 0.07f, 0.02f), ring(-0.7f, 0.15f, 0.15f, -0.12f),
                              ring(-0.2f, 0.24f, 0.22f, -0.18f), ring(0.35f, 0.26f, 0.24f, -0.2f),
                              ring(0.75f, 0.22f, 0.2f, -0.2f), ring(0.92f, 0.17f, 0.16f, -0.2f)}),
                   kYellow),
             lengthwise);
    // The cowl and the spinner.
    kit::add(body, paint(kit::loft({ring(0.9f, 0.18f, 0.17f, -0.2f), ring(1.06f, 0.16f, 0.15f, -0.2f)}), kRed), lengthwise);
    // Starts at 1.06, exactly where the cowl's last ring ends.
    kit::add(body, paint(kit::cylinder(0.09f, 0, 0.16f, 10), kMetal), at({0, -0.2f, 1.06f}, {90, 0, 0}));
    // A red flash along each side.
    for (float s : {-1.0f, 1.0f})
        kit::add(body, paint(kit::block({0.02f, 0.06f, 1.1f}), kRed), at({s * 0.245f, -0.16f, 0.05f}, {0, s * 3, 0}));
    // Low wings tipped up a little, with white tips and roundels.
    for (float s : {-1.0f, 1.0f}) {
        // Each wing spans about 0.08 to 1.28 from the middle, so its inner end is buried in the
        // fuselage and leaves no gap. Multiplying the tilt by `s` raises the outer end on both
        // sides.
        kit::add(body, paint(kit::block({1.2f, 0.06f, 0.5f}, 0.025f), kRed), at({s * 0.68f, -0.32f, 0.25f}, {0, 0, s * 5}));
        // The height follows the wing's slope: the tip is 0.62 further out, and at 5 degrees that
        // adds 0.054 to -0.32, giving about -0.267. A new tilt needs a new height here and for the
        // roundels.
        kit::add(body, paint(kit::block({0.12f, 0.066f, 0.5f}, 0.025f), hex(0xF5F5F5)),
                 at({s * 1.3f, -0.267f, 0.25f}, {0, 0, s * 5}));
        kit::add(body, paint(kit::cylinder(0.13f, 0.13f, 0.012f, 12), hex(0xF5F5F5)),
                 at({s * 0.85f, -0.28f, 0.25f}, {0, 0, s * 5}));
        // Has the same base as the white disc but is 0.016 thick against 0.012, so the blue shows
        // on top and doesn't share a surface with it.
        kit::add(body, paint(kit::cylinder(0.075f, 0.075f, 0.016f, 12), hex(0x1E63D6)),
                 at({s * 0.85f, -0.28f, 0.25f}, {0, 0, s * 5}));
        // Wheels on struts.
        kit::add(body, paint(kit::block({0.035f, 0.24f, 0.035f}), kDarkMetal),
                 at({s * 0.45f, -0.46f, 0.42f}, {0, 0, s * -8}));
        kit::add(body, paint(kit::cylinder(0.09f, 0.09f, 0.06f, 10), hex(0x25262B)),
                 at({s * 0.49f - s * 0.03f, -0.6f, 0.42f}, {0, 0, 90}));
    }
    // The tail.
    kit::add(body, paint(kit::block({0.9f, 0.045f, 0.28f}, 0.02f), kRed), at({0, 0.02f, -1.08f}));
    // The negative turn about x carries the top of the fin towards -z, so it leans back.
    kit::add(body, paint(kit::block({0.045f, 0.36f, 0.3f}, 0.02f), kRed), at({0, 0.2f, -1.12f}, {-18, 0, 0}));
    draw(plane, std::move(body), kit::lit(), "Plane");

    // Kept out of the body's mesh because it needs a see-through material.
    GameObject& screen = kit::node(scene, plane, "Windscreen", {0, 0.12f, 0.48f}, {-30, 0, 0});
    draw(screen, paint(kit::block({0.36f, 0.18f, 0.02f}, 0.01f), hex(0xBFE8FF)), kit::transparent({1, 1, 1, 0.5f}),
         "Windscreen");

    // This local hides the `prop` helper for the rest of the function, so a further prop object
    // can't be made below this line.
    GameObject& prop = kit::node(scene, plane, "Propeller", {0, -0.2f, 1.16f});
    Mesh blades;
    kit::add(blades, paint(kit::block({0.07f, 0.66f, 0.025f}, 0.01f), hex(0x3A2A20)));
    kit::add(blades, paint(kit::ball(0.045f, 8, 4), kMetal));
    draw(prop, std::move(blades), kit::lit(), "Propeller");
    // A faint blur about as wide as the blades reach, 0.34 against 0.33. It is a sibling of the
    // propeller, so the spin leaves it alone.
    GameObject& disc = kit::node(scene, plane, "PropDisc", {0, -0.2f, 1.15f}, {90, 0, 0});
    draw(disc, paint(kit::cylinder(0.34f, 0.34f, 0.004f, 16), hex(0xFFFFFF)), kit::transparent({1, 1, 1, 0.16f}),
         "PropDisc");
    // One full turn per loop: 360 degrees is the same pose as 0, so the restart can't be seen.
    loopClip(plane, "Propeller", 0.09f,
             {{"Propeller", Prop::Rotation, {{0, {0, 0, 0}}, {0.045f, {0, 0, 180}}, {0.09f, {0, 0, 360}}}}});
    return plane;
}

GameObject& buildMagnet(Scene& scene, GameObject& model) {
    // A horseshoe held by its bend, the arms pointing on past the fist.
    GameObject& magnet = prop(scene, model, HandR, "MagnetProp", {0, -0.05f, 0.035f}, {-25, 0, 0});
    Mesh body;
    std::vector<Vector3> bend;
    std::vector<float> radii;
    const float r = 0.08f;
    // The path goes up the left arm, over a half circle and down the right arm: (-0.08, -0.15),
    // then (-0.08, 0) through (0, 0.08) to (0.08, 0), then (0.08, -0.15).
    bend.emplace_back(-r, -0.15f, 0);
    for (int i = 0; i <= 10; ++i) {
        const float a = glm::pi<float>() * float(i) / 10;
        bend.emplace_back(-std::cos(a) * r, std::sin(a) * r, 0);
    }
    bend.emplace_back(r, -0.15f, 0);
    // Gives one radius to each of the 13 path points; sizing it from `bend` keeps the two in step
    // if the number of steps changes.
    radii.assign(bend.size(), 0.032f);
    kit::add(body, paint(kit::tube(bend, radii, 6), kRed));
    for (float s : {-1.0f, 1.0f})
        kit::add(body, paint(kit::block({0.07f, 0.06f, 0.07f}, 0.01f), hex(0xEDEFF2)), at({s * r, -0.18f, 0}));
    // Larger than life, so that it reads on a phone.
    draw(magnet, kit::placed(body, glm::scale(glm::mat4(1), Vector3(1.4f))), kit::lit(), "MagnetProp");

    // Sparks between the poles.
    GameObject& sparks = kit::node(scene, magnet, "Sparks", {0, -0.36f, 0});
    // The 1.4 scale is baked into the horseshoe's mesh and not set on its node, so the sparks are
    // placed in unscaled units. The poles end at -0.21 * 1.4 = -0.294, and the sparks at -0.36
    // hang just below them.
    Mesh spark;
    for (int i = 0; i < 3; ++i)
        kit::add(spark, paint(kit::ellipsoid({0.024f, 0.055f, 0.024f}, 4, 2), hex(0x9FF3FF)),
                 at({-0.085f + 0.085f * float(i), -0.03f * float(i % 2), 0}, {0, 0, 30.0f * float(i - 1)}));
    draw(sparks, std::move(spark), kit::unlit(), "Sparks");
    loopClip(magnet, "MagnetSparks", 0.3f,
             {{"Sparks",
               Prop::Scale,
               {{0, {1, 1, 1}}, {0.1f, {0.4f, 0.4f, 0.4f}}, {0.2f, {1.3f, 1.3f, 1.3f}}, {0.3f, {1, 1, 1}}}}});
    return magnet;
}

GameObject& buildBoot(Scene& scene, GameObject& model, bool left) {
    // `left` picks only the joint and the names; the shape is symmetrical across x and serves both
    // feet.
    GameObject& boot = prop(scene, model, left ? FootL : FootR, left ? "BootL" : "BootR", {0, 0, 0});
    using kit::roundedRect;
    Mesh m;
    const Color green = hex(0x6BD12E);
    // The second number of each offset pushes a ring forward to form the toe: the sole reaches
    // from 0.05 - 0.143 = -0.093 at the heel to 0.193 at the toe, while the ankle ring is centred.
    kit::add(m, paint(kit::loft({roundedRect(-0.108f, 0.079f, 0.143f, 0.045f, {0, 0.05f}),
                                 roundedRect(-0.04f, 0.081f, 0.146f, 0.05f, {0, 0.055f}),
                                 roundedRect(0.02f, 0.071f, 0.1f, 0.04f, {0, 0.025f}),
                                 roundedRect(0.1f, 0.066f, 0.07f, 0.03f)}),
                      green));
    kit::add(m, paint(kit::loft({roundedRect(0.07f, 0.07f, 0.074f, 0.03f), roundedRect(0.11f, 0.07f, 0.074f, 0.03f)}),
                      kYellow));
    for (float s : {-1.0f, 1.0f})
        kit::add(m, paint(kit::block({0.01f, 0.03f, 0.12f}), kYellow), at({s * 0.08f, -0.05f, 0.06f}, {0, 0, 0}));
    // The spring under the heel and its rubber pad.
    for (int i = 0; i < 3; ++i)
        kit::add(m, paint(kit::torus(0.045f, 0.011f, 10, 4), kMetal), at({0, -0.12f - 0.022f * float(i), -0.01f}));
    // The coils sit 0.022 apart, twice their tube radius, so they touch. The lowest ends at -0.164
    // - 0.011 = -0.175, exactly the top of this pad, which is 0.025 tall from -0.2.
    kit::add(m, paint(kit::cylinder(0.065f, 0.06f, 0.025f, 10), hex(0xE53935)), at({0, -0.2f, -0.01f}));
    // Sized over the runner's shoe.
    draw(boot, kit::placed(m, glm::scale(glm::mat4(1), Vector3(1.17f, 1.03f, 1.12f))), kit::lit(), left ? "BootL" : "BootR");
    return boot;
}

GameObject& buildDieEffect(Scene& scene, GameObject& model) {
    GameObject& effect = prop(scene, model, Head, "DieEffect", {0, 0.6f, 0});
    // A node between the effect and its stars, so the ring can turn without disturbing the
    // effect's own placement. `buildRunnerProps` finds it by this name, and no clip here turns it.
    GameObject& spin = kit::node(scene, effect, "Spin", {0, 0, 0});
    Mesh stars;
    for (int i = 0; i < 5; ++i) {
        const float a = glm::two_pi<float>() * float(i) / 5;
        // The doubled angle makes the ring wave gently, with two rises and two dips of up to 0.035
        // in a round.
        const Vector3 p(std::cos(a) * 0.28f, 0.035f * std::sin(a * 2), std::sin(a) * 0.28f);
        // Each star faces out from the ring, tipped a little so the camera behind sees its face.
        const float yaw = 90 - glm::degrees(a);
        kit::add(stars, paint(kit::star(0.075f, 0.033f, 0.025f), i % 2 ? hex(0xFFE14D) : hex(0xFFC21A)), at(p, {0, yaw, 0}));
        // Half of the 72 degree step, which puts a small white sparkle midway between neighbouring
        // stars.
        const float b = a + glm::pi<float>() / 5;
        kit::add(stars, paint(kit::ellipsoid({0.014f, 0.03f, 0.014f}, 4, 2), hex(0xFFFFFF)),
                 at({std::cos(b) * 0.3f, 0.06f, std::sin(b) * 0.3f}));
    }
    draw(spin, std::move(stars), kit::unlit(), "Stars");
    return effect;
}

GameObject& buildShieldEffect(Scene& scene, GameObject& model) {
    // Hung on the model root and not on a joint, so the bubble doesn't swing with a limb. It
    // reaches from 0.17 below the root to 2.07 above it.
    GameObject& shield = prop(scene, model, kJointCount, "ShieldEffect", {0, 0.95f, 0});
    Mesh bubble = paint(kit::ellipsoid({0.95f, 1.12f, 0.95f}, 18, 10), hex(0x6FD8FF));
    // Clearer in the middle, denser towards the top and bottom, as a bubble's rim looks.
    for (size_t i = 0; i < bubble.vertices.size(); ++i) {
        // Runs from 0 at the middle to 1 at the top and bottom, so alpha goes from 0.55 to 1;
        // halfway up it is 0.55 + 0.45 * 0.25 = 0.66. The 1.12 must match the ellipsoid's half
        // height, or alpha passes 1 or falls short of it.
        const float y = std::abs(bubble.vertices[i].y) / 1.12f;
        bubble.colors[i].a = 0.55f + 0.45f * y * y;
    }
    GameObject& skin = kit::node(scene, shield, "Bubble", {0, 0, 0});
    draw(skin, std::move(bubble), kit::transparent({1, 1, 1, 0.3f}), "Bubble");
    GameObject& ring = kit::node(scene, shield, "Ring", {0, 0, 0}, {12, 0, 0});
    draw(ring, paint(kit::torus(0.97f, 0.02f, 24, 4), hex(0xB8F2FF)), kit::transparent({1, 1, 1, 0.7f}), "Ring");
    // Sits on the -z side, the runner's back, which the camera sees. The clip doesn't touch it, so
    // the highlight stays still while the bubble pulses.
    GameObject& glint = kit::node(scene, shield, "Glint", {-0.42f, 0.55f, -0.68f}, {20, 30, 20});
    draw(glint, paint(kit::ellipsoid({0.16f, 0.08f, 0.02f}, 8, 4), hex(0xFFFFFF)), kit::transparent({1, 1, 1, 0.55f}),
         "Glint");
    // The ring's 0.89 comes from the bubble's shape: at 0.5 up or down the bubble narrows to about
    // 0.895 of its width, and at 0.3 and 0.9 the ring crosses the middle at full size. Moving the
    // ring further needs a smaller scale. The rotation keys repeat 12 to keep the tilt the ring
    // was built with.
    loopClip(shield, "ShieldPulse", 1.2f,
             {{"Bubble", Prop::Scale, {{0, {1, 1, 1}}, {0.6f, {1.04f, 1.03f, 1.04f}}, {1.2f, {1, 1, 1}}}},
              {"Ring", Prop::Rotation, {{0, {12, 0, 0}}, {0.4f, {12, 120, 0}}, {0.8f, {12, 240, 0}}, {1.2f, {12, 360, 0}}}},
              // The ring sweeps up and down the bubble, narrowing with it.
              {"Ring", Prop::Position, {{0, {0, -0.5f, 0}}, {0.6f, {0, 0.5f, 0}}, {1.2f, {0, -0.5f, 0}}}},
              {"Ring",
               Prop::Scale,
               {{0, {0.89f, 1, 0.89f}},
                {0.3f, {1, 1, 1}},
                {0.6f, {0.89f, 1, 0.89f}},
                {0.9f, {1, 1, 1}},
                {1.2f, {0.89f, 1, 0.89f}}}}});
    return shield;
}

RunnerProps buildRunnerProps(Scene& scene, GameObject& model) {
    // Starts every field empty, so one that isn't filled below reads as null and not as garbage.
    RunnerProps p{};
    p.jpuckObject = &buildJetPack(scene, model);
    p.planeObject = &buildPlane(scene, model);
    p.magnetObject = &buildMagnet(scene, model);
    p.lTap = &buildBoot(scene, model, true);
    p.rTap = &buildBoot(scene, model, false);
    p.dieEffect = &buildDieEffect(scene, model);
    // Has to follow the line above, since it searches inside the effect just built.
    p.dieSpin = p.dieEffect->child("Spin");
    p.shieldEffect = &buildShieldEffect(scene, model);
    return p;
}

}  // namespace characters
