// The characters made in code: the runner's joints, clips and their timing, skins, extra parts and
// props, the zombie's one-renderer body and the hazards' clips.
#include "content/Characters.h"
#include "content/Creatures.h"
#include "content/Props.h"
#include "content/RunnerClips.h"
#include "meta/ShopMenu.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Animation.h"
#include "run/AnimationManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

using namespace characters;

namespace {

// Fixed step for the whole file, so the measured times do not depend on the machine.
constexpr float kFrame = 1.0f / 60;

// A player object with the runner under it and the clips on it, as the run scene has them.
struct RunnerRig {
    // The members are initialised in this order and each builds on the ones above it. The
    // references point at objects in the engine's scene, so the engine must come first and outlive
    // them.
    Engine e;
    GameObject& player = e.scene().create("Player");
    GameObject& model = buildRunnerModel(e.scene(), player);
    // Sits on the player, not on the model, because the curve paths start at the player's child,
    // as in "Runner/Hips".
    Animation& anim = player.add<Animation>(runnerClips());

    // Gives the first set that uses the clip. An unknown name throws, so a misspelt clip fails the
    // test at once.
    const RunnerClipSet& set(const std::string& clip) const {
        for (const auto& s : runnerClipSets())
            if (clip == s.clip) return s;
        throw std::runtime_error("no set for " + clip);
    }
    // Plays a clip at its state's speed until its progress passes `threshold` (or `limit` seconds);
    // returns the seconds it took, and whether it was still playing then.
    std::pair<float, bool> playUntil(const std::string& clip, float threshold, float limit = 20) {
        // Uses the table's speed, so the times returned are those of the game and not of the clip
        // at speed 1.
        anim.state(clip)->speed = set(clip).speedAnimation;
        anim.Play(clip);
        float t = 0;
        while (t < limit) {
            e.step(kFrame);
            t += kFrame;
            AnimationState* s = anim.state(clip);
            // Progress is not wrapped at 1, so a threshold of 2.5 means two and a half passes. The
            // test comes after the step, so the time can be up to one frame late.
            if (s->normalizedTime() > threshold) return {t, s->playing};
        }
        // A clip that stalls or stops short of the threshold ends here and counts as not playing,
        // so a check on the flag fails for it too.
        return {t, false};
    }
};

// Measures the vertical extent in world space over the whole subtree. With no visible mesh the
// result is hugely negative, which no height check accepts.
float heightOf(GameObject& root) {
    float lo = 1e9f, hi = -1e9f;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips the children as well, so a hidden prop and all that hangs on it do not add to the
        // height.
        if (!o->activeSelf()) continue;
        if (auto* r = o->get<MeshRenderer>(); r && r->mesh)
            for (const auto& v : r->mesh->vertices) {
                const float y = Vector3(o->localToWorld() * glm::vec4(v, 1)).y;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        for (auto* c : o->children()) stack.push_back(c);
    }
    return hi - lo;
}

}  // namespace

TEST(RunnerClips, TableGivesEveryManagerStateAnExistingClip) {
    std::set<std::string> fields, clips;
    for (const auto& c : runnerClips()) clips.insert(c->name);
    // The set drops repeated names, so an equal count also proves that the clip names are unique.
    EXPECT_EQ(clips.size(), size_t(kRunnerClipCount));
    for (const auto& s : runnerClipSets()) {
        SCOPED_TRACE(s.field);
        EXPECT_TRUE(fields.insert(s.field).second) << "field twice";
        EXPECT_TRUE(clips.count(s.clip)) << "no clip " << s.clip;
        EXPECT_GT(s.speedAnimation, 0);
    }

    // Wired into the real manager, each of its sets holds the table's clip and speed.
    Engine e;
    GameObject& player = e.scene().create("Player");
    buildRunnerModel(e.scene(), player);
    // Starts without clips, unlike the rig's; useRunnerClips has to fill both this component and
    // the manager.
    Animation& anim = player.add<Animation>();
    AnimationManager& manager = player.add<AnimationManager>();
    useRunnerClips(anim, manager);
    using AM = AnimationManager;
    // Ties the field names in the table to the manager's real members through member pointers. A
    // new animation set needs an entry here as well as in the table.
    const std::map<std::string, AM::AnimationSet AM::*> members = {
        {"idleAnimation", &AM::idleAnimation},
        {"idleAnimation2", &AM::idleAnimation2},
        {"selectAnimation", &AM::selectAnimation},
        {"runAnimation", &AM::runAnimation},
        {"turnLeftAnimation", &AM::turnLeftAnimation},
        {"turnRightAnimation", &AM::turnRightAnimation},
        {"rollAnimation", &AM::rollAnimation},
        {"jumpStartAnimation", &AM::jumpStartAnimation},
        {"jumpStartAnimation2", &AM::jumpStartAnimation2},
        {"jumpLoopAnimation", &AM::jumpLoopAnimation},
        {"jumpEndAnimation", &AM::jumpEndAnimation},
        {"flyAnimation", &AM::flyAnimation},
        {"flyUpAnimation", &AM::flyUpAnimation},
        {"flyLeftAnimation", &AM::flyLeftAnimation},
        {"flyRightAnimation", &AM::flyRightAnimation},
        {"planeAnimation", &AM::planeAnimation},
        {"planeUpAnimation", &AM::planeUpAnimation},
        {"planeLeftAnimation", &AM::planeLeftAnimation},
        {"planeRightAnimation", &AM::planeRightAnimation},
        {"lavaAnimation", &AM::lavaAnimation},
        {"dieAnimation", &AM::dieAnimation},
    };
    // Field names are unique, so equal sizes plus the lookup of each name below make a one-to-one
    // match: no manager set listed here is left without a table row.
    ASSERT_EQ(members.size(), fields.size());
    for (const auto& s : runnerClipSets()) {
        SCOPED_TRACE(s.field);
        ASSERT_TRUE(members.count(s.field));
        const AM::AnimationSet& got = manager.*members.at(s.field);
        // Must stop the test when it fails, since the next line dereferences the clip.
        ASSERT_TRUE(got.animation);
        EXPECT_EQ(got.animation->name, s.clip);
        EXPECT_FLOAT_EQ(got.speedAnimation, s.speedAnimation);
        EXPECT_TRUE(anim.state(s.clip));
    }
    EXPECT_EQ(anim.defaultClip, "Run");
}

TEST(RunnerClips, EveryClipPosesEveryJointOfTheModelAndNothingElse) {
    RunnerRig rig;
    for (const auto& clip : runnerClips()) {
        SCOPED_TRACE(clip->name);
        // Distinct paths that have a rotation curve. Each path is also checked to exist on the
        // model, so reaching kJointCount means that no joint is left out.
        std::set<std::string> turned;
        bool hipsMoved = false, hipsSized = false;
        for (const auto& c : clip->curves) {
            EXPECT_TRUE(rig.player.find(c.path)) << "no part " << c.path;
            EXPECT_FALSE(c.keys.empty());
            // Keys must lie within the clip; the small margin allows for rounding in key times
            // that were computed.
            for (const auto& k : c.keys) EXPECT_TRUE(k.time >= 0 && k.time <= clip->length + 1e-4f) << c.path;
            if (c.property == AnimationCurve::Property::Rotation) turned.insert(c.path);
            if (c.property == AnimationCurve::Property::Position) hipsMoved = hipsMoved || c.path == "Runner/Hips";
            if (c.property == AnimationCurve::Property::Scale) hipsSized = hipsSized || c.path == "Runner/Hips";
        }
        EXPECT_EQ(turned.size(), size_t(kJointCount));
        EXPECT_TRUE(hipsMoved);
        EXPECT_TRUE(hipsSized);  // the roll squashes the body: every clip must size it back
    }
}

TEST(RunnerClips, SteadyStatesLoopAndTheOthersHoldPastTheirFollowUps) {
    // Each clip that a state leaves at a threshold must pass it (and 0.99) while still playing,
    // within the time the game gives it: a ground jump is in the air about 0.67 s, a lane change
    // should settle in about 0.3 s, a take-off climbs for about a second.
    struct Case {
        const char* clip;
        float threshold;
        float within;  // seconds
    };
    // The threshold is a fraction of the clip and the limit is in seconds at the table's speed.
    // Slowing a clip in the table can break its row here.
    const Case cases[] = {
        {"TurnLeft", 0.95f, 0.32f}, {"TurnRight", 0.95f, 0.32f}, {"JumpStart2", 0.9f, 0.3f}, {"JumpLoop", 0.95f, 0.3f},
        {"JumpStart", 0.95f, 0.5f}, {"JumpEnd", 0.9f, 1.0f},     {"FlyUp", 0.95f, 1.05f},    {"PlaneUp", 0.95f, 1.05f},
        {"FlyLeft", 0.95f, 0.5f},   {"FlyRight", 0.95f, 0.5f},   {"PlaneLeft", 0.95f, 0.5f}, {"PlaneRight", 0.95f, 0.5f},
        {"Idle2", 0.95f, 2.5f},     {"Select", 0.99f, 1.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // A new rig for each clip, so that no progress or pose carries over from the one before.
        RunnerRig rig;
        const auto [seconds, playing] = rig.playUntil(c.clip, c.threshold);
        // For TurnLeft this allows 0.32 + 0.0167, about 0.337 s.
        EXPECT_LE(seconds, c.within + kFrame);  // progress is seen a frame at a time
        EXPECT_TRUE(playing);
        // Here the seconds count from this second call, not from the clip's start, so they serve
        // just for the message.
        const auto [later, stillPlaying] = rig.playUntil(c.clip, 0.99f);
        EXPECT_TRUE(stillPlaying) << "stopped at " << later;
        // ClampForever keeps the state playing on its last pose. With Once the clip would stop by
        // itself, and a follow-up that waits for a late threshold could miss it.
        EXPECT_EQ(rig.anim.state(c.clip)->clip->wrapMode, WrapMode::ClampForever);
    }
    // A jump from the ground is over before the runner lands.
    RunnerRig rig;
    // Tighter than the two rows above together, which would let 2 * (0.3 + 0.0167) = 0.633 s pass.
    // It leaves about three frames of the 0.67 s in the air.
    EXPECT_LT(rig.playUntil("JumpStart2", 0.9f).first + rig.playUntil("JumpLoop", 0.95f).first, 0.62f);

    // The states without a follow-up hold or loop; none of the 21 ever stops by itself.
    for (const char* name : {"Run", "Fly", "Plane", "Idle"}) {
        RunnerRig r;
        EXPECT_EQ(r.anim.state(name)->clip->wrapMode, WrapMode::Loop) << name;
        const auto [t, playing] = r.playUntil(name, 2.5f, 60);
        EXPECT_TRUE(playing) << name << " after " << t;
    }
    // Checked just before the end and again half a length past it. The wrap mode is left open:
    // looping and holding both pass.
    for (const char* name : {"Roll", "Lava", "Die"}) {
        RunnerRig r;
        EXPECT_TRUE(r.playUntil(name, 0.99f).second) << name;
        EXPECT_TRUE(r.playUntil(name, 1.5f, 30).second) << name;
    }
    // At the starting speed 3.5 the run takes a stride about every 0.36 s.
    EXPECT_NEAR(3.5f * rig.set("Run").speedAnimation, 1.4f, 1e-5f);
}

TEST(Characters, ModelStandsOnItsFeetWithARendererAndMaterialOfItsOwnPerJoint) {
    Engine e;
    GameObject& parent = e.scene().create("Player");
    GameObject& model = buildRunnerModel(e.scene(), parent);
    EXPECT_EQ(model.name(), kRunnerRoot);
    // Accepts 1.79 to 1.91, measured in the pose the model is built in, before any clip has run.
    EXPECT_NEAR(heightOf(model), 1.85f, 0.06f);
    std::set<const Material*> materials;
    for (int j = 0; j < kJointCount; ++j) {
        GameObject* part = joint(model, JointId(j));
        ASSERT_TRUE(part) << jointPaths()[size_t(j)];
        auto* r = part->get<MeshRenderer>();
        ASSERT_TRUE(r && r->mesh && r->material);
        EXPECT_FALSE(r->mesh->indices.empty());
        // The set compares pointers, so two equal but separate materials pass. The skin is a
        // texture on the material, and a shared one would change every part that uses it.
        EXPECT_TRUE(materials.insert(r->material.get()).second) << "shared material at " << part->name();
        EXPECT_EQ(r->material->mainTexture, characterSkins().front());
    }
    // The right hand is on +X, the face towards +Z.
    EXPECT_GT(joint(model, HandR)->position().x, 0.2f);
    // Vertices are in the head's own space, so this is how far the face reaches ahead of the
    // head's origin, wherever the head is.
    float front = -1;
    for (const auto& v : joint(model, Head)->get<MeshRenderer>()->mesh->vertices) front = std::max(front, v.z);
    EXPECT_GT(front, 0.15f);

    // A skin laid on one model leaves another alone.
    GameObject& other = buildRunnerModel(e.scene(), e.scene().create("Menu"));
    ShopMenu& shop = e.scene().create("Shop").add<ShopMenu>();
    // Skin 4 differs from the first skin, which both models start with, so a change that leaked to
    // the other model would show.
    shop.laySkin(&model, characterSkins()[4]);
    EXPECT_EQ(joint(model, Torso)->get<MeshRenderer>()->material->mainTexture, characterSkins()[4]);
    EXPECT_EQ(joint(other, Torso)->get<MeshRenderer>()->material->mainTexture, characterSkins().front());
}

TEST(Characters, FifteenSkinsToldApartWithTheSameWhiteSwatchForTheProps) {
    const auto skins = characterSkins();
    ASSERT_EQ(skins.size(), characterTable().size());
    std::set<const Texture*> distinct;
    for (const auto& s : skins) {
        ASSERT_TRUE(s);
        // Counts texture objects, not pictures: it catches one texture handed out twice, while the
        // colour comparison below catches two that look alike.
        distinct.insert(s.get());
        EXPECT_EQ(s->width, kSkinSize);
        // Four bytes per pixel. The pixel reads below rely on this size, so a mismatch ends the
        // test here.
        ASSERT_EQ(s->pixels.size(), size_t(kSkinSize * kSkinSize * 4));
        // Every pixel of the swatch must be exactly white in every skin, so a part mapped to it
        // looks the same whichever skin is laid on.
        const kit::PixelRect w = swatch(White);
        for (int y = w.y; y < w.y + w.h; ++y)
            for (int x = w.x; x < w.x + w.w; ++x) ASSERT_EQ(s->getPixel(x, y), Color::white()) << s->name;
    }
    EXPECT_EQ(distinct.size(), characterTable().size());
    // On the shop's preview the chest, the hair and the legs show most: their colours together
    // differ clearly between any two characters.
    auto mean = [](const Texture& t, int x0, int y0, int w, int h) {
        // Averages colour over a rectangle given by its corner and size; alpha is ignored.
        Vector3 sum(0);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const Color c = t.getPixel(x, y);
                sum += Vector3(c.r, c.g, c.b);
            }
        return sum / float(w * h);
    };
    auto signature = [&](const Texture& t) {
        // The three averages stay separate, so a lighter area cannot cancel out a darker one. The
        // rectangles are fixed pixel positions and have to move with the skin's layout.
        return std::array<Vector3, 3>{mean(t, 0, 56, 32, 40), mean(t, 96, 96, 32, 32), mean(t, 24, 16, 16, 40)};
    };
    // Compares each pair once: 105 pairs for fifteen skins.
    for (size_t a = 0; a < skins.size(); ++a)
        for (size_t b = a + 1; b < skins.size(); ++b) {
            const auto sa = signature(*skins[a]), sb = signature(*skins[b]);
            float d = 0;
            // The distances add up, so three modest differences of 0.1 make 0.3 and pass, while a
            // single one of 0.2 does not.
            for (size_t i = 0; i < 3; ++i) d += glm::length(sa[i] - sb[i]);
            EXPECT_GT(d, 0.25f) << "characters " << a + 1 << " and " << b + 1;
        }
}

TEST(Characters, ExtrasAndPropsStartHiddenOnTheirJoints) {
    Engine e;
    GameObject& model = buildRunnerModel(e.scene(), e.scene().create("Player"));
    const RunnerExtras extras = buildRunnerExtras(e.scene(), model);
    const MenuExtras menu = buildMenuExtras(e.scene(), model);
    const RunnerProps props = buildRunnerProps(e.scene(), model);
    struct Case {
        GameObject* part;
        const char* name;
        GameObject* on;
    };
    // All hang on a joint and move with it, except the shield, which sits on the model's root and
    // so stays clear of any one limb's motion.
    const Case cases[] = {
        {extras.kruk, "kruk", joint(model, HandR)},
        {extras.cap, "cap", joint(model, Head)},
        {extras.spectate, "spectate", joint(model, Head)},
        {extras.hair, "hair", joint(model, Head)},
        {extras.sword, "sword", joint(model, Torso)},
        {menu.krukMenu, "krukMenu", joint(model, HandR)},
        {menu.capMenu, "capMenu", joint(model, Head)},
        {menu.spectMenu, "spectMenu", joint(model, Head)},
        {props.jpuckObject, "FlyPack", joint(model, Torso)},
        {props.planeObject, "Plane", joint(model, Hips)},
        {props.magnetObject, "MagnetProp", joint(model, HandR)},
        {props.lTap, "BootL", joint(model, FootL)},
        {props.rTap, "BootR", joint(model, FootR)},
        {props.dieEffect, "DieEffect", joint(model, Head)},
        {props.shieldEffect, "ShieldEffect", &model},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.part);
        EXPECT_EQ(c.part->name(), c.name);
        EXPECT_EQ(c.part->parent(), c.on);
        // Looks at the part's own flag, so each must be switched off itself and not merely sit
        // under something hidden.
        EXPECT_FALSE(c.part->activeSelf());
        EXPECT_TRUE(c.part->getInChildren<MeshRenderer>());
    }
    ASSERT_TRUE(props.dieSpin);
    // The spinning piece is a child of the effect, so it can turn on its own and still be shown or
    // hidden with it.
    EXPECT_EQ(props.dieSpin->parent(), props.dieEffect);
    EXPECT_GT(glm::length(kDieSpin), 0);
    // The shield is see-through.
    auto* bubble = props.shieldEffect->getInChildren<MeshRenderer>();
    // Both are checked because a transparent shader with an alpha of 1 would still draw a solid
    // ball.
    EXPECT_EQ(bubble->material->shader, "transparent");
    EXPECT_LT(bubble->material->color.a, 1);
}

TEST(Creatures, ZombieRunsAndAttacksWithOneRendererForItsWholeBody) {
    Engine e;
    const ZombieParts z = buildZombie(e.scene(), nullptr, 0.35f);
    auto* anim = z.zombie->get<Animation>();
    ASSERT_TRUE(anim);
    ASSERT_TRUE(anim->state("ZombieRun") && anim->state("ZombieAttack"));
    EXPECT_EQ(anim->defaultClip, "ZombieRun");
    EXPECT_EQ(anim->state("ZombieRun")->clip->wrapMode, WrapMode::Loop);
    // A curve whose path finds no part would move nothing, so each path is looked up from the
    // object that holds the Animation.
    for (const char* name : {"ZombieRun", "ZombieAttack"})
        for (const auto& c : anim->state(name)->clip->curves) EXPECT_TRUE(z.zombie->find(c.path)) << name << " " << c.path;
    // The body is one renderer: switching it off hides everything.
    int renderers = 0;
    std::vector<GameObject*> stack{z.zombie};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Unlike heightOf, this walk also enters inactive objects, so a hidden second renderer
        // would be counted.
        renderers += o->get<MeshRenderer>() ? 1 : 0;
        for (auto* c : o->children()) stack.push_back(c);
    }
    EXPECT_EQ(renderers, 1);
    ASSERT_TRUE(z.meshZombie && z.meshZombie->mesh);
    const Mesh& mesh = *z.meshZombie->mesh;
    ASSERT_FALSE(mesh.vertices.empty());
    EXPECT_NEAR(heightOf(*z.zombie), 1.5f, 0.15f);  // hunched, and a little smaller than the runner

    // It follows its joints while drawn, and rests while switched off.
    e.step(kFrame);
    // A copy, because the mesh is changed in place and a reference would compare equal to itself.
    const std::vector<Vector3> before = mesh.vertices;
    for (int i = 0; i < 9; ++i) e.step(kFrame);
    EXPECT_NE(mesh.vertices, before);
    z.meshZombie->setEnabled(false);
    // The version stands for work done on the mesh: it must not move during the five frames with
    // the renderer off, even though the clip goes on.
    const auto version = mesh.version;
    for (int i = 0; i < 5; ++i) e.step(kFrame);
    EXPECT_EQ(mesh.version, version);

    anim->state("ZombieAttack")->speed = 0.65f;
    EXPECT_TRUE(anim->Play("ZombieAttack"));
    // 200 frames are 3.33 s, or about 2.17 s of clip time at speed 0.65, and the attack must still
    // count as playing.
    for (int i = 0; i < 200; ++i) e.step(kFrame);
    EXPECT_TRUE(anim->IsPlaying("ZombieAttack"));
}

TEST(Creatures, HazardsPlayTheirDefaultClipOnceAndComeToRest) {
    struct Case {
        const char* clip;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing.
        GameObject& (*build)(Scene&, GameObject*);
        const char* mover;  // a part that ends where it started (or, for the gate, lowered)
        Vector3 endEuler;
    };
    const Case cases[] = {
        {"Mamont", [](Scene& s, GameObject* p) -> GameObject& { return buildMammoth(s, p); }, "Hips", {0, 0, 0}},
        {"Gate", [](Scene& s, GameObject* p) -> GameObject& { return buildBoomGate(s, p); }, "Arm", {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        Engine e;
        GameObject& root = c.build(e.scene(), nullptr);
        auto* anim = root.get<Animation>();
        ASSERT_TRUE(anim);
        EXPECT_EQ(anim->defaultClip, c.clip);
        AnimationState* s = anim->state(c.clip);
        ASSERT_TRUE(s);
        // Once makes isPlaying() turn false at the end, which the loop below waits for.
        EXPECT_EQ(s->clip->wrapMode, WrapMode::Once);
        for (const auto& curve : s->clip->curves) EXPECT_TRUE(root.find(curve.path)) << curve.path;
        e.step(kFrame);
        // Without a name, Play() starts the default clip checked above.
        ASSERT_TRUE(anim->Play());
        float t = 0;
        // The 5 s bound keeps a clip that never ends from hanging the test; the check on t then
        // fails instead.
        while (anim->isPlaying() && t < 5) {
            e.step(kFrame);
            t += kFrame;
        }
        EXPECT_LT(t, 1.6f);
        const Vector3 euler = root.find(c.mover)->localEulerAngles();
        // Brings the angle into -180 to 180, so that a hair below a full turn counts as near zero:
        // 359.8 + 540 leaves 179.8 after fmod, and minus 180 gives -0.2.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fmod(euler[i] + 540.0f, 360.0f) - 180, c.endEuler[i], 0.5f);
    }
    // The beast's stomp lands 0.85 s in: the front is down again, having reared up before.
    Engine e;
    GameObject& beast = buildMammoth(e.scene(), nullptr);
    Animation* anim = beast.get<Animation>();
    e.step(kFrame);
    anim->Play();
    float highest = 0;
    // Makes 51 steps, from t = 0 to t = 50/60, which brings the clip to 0.85 s.
    for (float t = 0; t < 0.84f; t += kFrame) {
        e.step(kFrame);
        const float pitch = beast.find("Hips")->localEulerAngles().x;
        // Rearing up is a negative pitch, read back as an angle above 180: 340 counts as 20
        // degrees. Tipping forward counts as 0.
        highest = std::max(highest, pitch > 180 ? 360 - pitch : 0.0f);
    }
    EXPECT_GT(highest, 15);
    e.step(kFrame);
    e.step(kFrame);
    const float pitch = beast.find("Hips")->localEulerAngles().x;
    // The distance from level in either direction, so 358 counts as 2. The two extra steps put
    // this at about 0.88 s, just after the landing.
    EXPECT_LT(std::min(pitch, 360 - pitch), 3);
}
