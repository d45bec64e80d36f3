#include "content/PickupContent.h"

#include "content/PickupPictures.h"
#include "content/StackLayout.h"
#include "content/UiArt.h"
#include "content/UiKit.h"
#include "pickups/CoinRotation.h"
#include "pickups/Magnet.h"
#include "pickups/itemAbsorb.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Animation.h"
#include "platform/runtime/UI.h"
#include "world/DestroyEffect.h"

namespace {

constexpr float kEntrySize = 136;  // a power-up entry, canvas units

// A clip that grows the child part `path` from scale `from` to `to` and lifts it by `rise` over `length`.
std::shared_ptr<const AnimationClip> popClip(const char* path, float length, float from, float to, float rise) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Pop";
    clip->length = length;
    clip->wrapMode = WrapMode::ClampForever;
    clip->curves.push_back({path, AnimationCurve::Property::Scale, {{0, Vector3(from)}, {length, Vector3(to)}}});
    clip->curves.push_back({path, AnimationCurve::Property::Position, {{0, {0, 0, 0}}, {length, {0, rise, 0}}}});
    return clip;
}

// A translucent ball that swells and vanishes where a power-up or coin was taken.
Template burst(const char* name, Color color, float size) {
    auto material = std::make_shared<Material>("transparent", color);
    auto clip = popClip("Ball", kBurstLife, 0.2f * size, size, 0);
    return [=](Scene& s) -> GameObject& {
        static const auto mesh = Mesh::sphere(0.5f, 12, 8);
        GameObject& fx = s.create(name);
        GameObject& ball = s.create("Ball", &fx);
        ball.setLocalScale(Vector3(0.2f * size));
        ball.add<MeshRenderer>(mesh, material);
        fx.add<Animation>(std::vector{clip}).Play();
        fx.add<DestroyEffect>().time = kBurstLife;
        return fx;
    };
}

}  // namespace

Template coinEffect() { return burst("CoinDie", {1, 0.85f, 0.2f, 0.7f}, 0.8f); }
Template bootsEffect() { return burst("TapDie", {0.3f, 0.9f, 0.5f, 0.6f}, 2.2f); }
Template doubleCoinsEffect() { return burst("DoubleDie", {1, 0.9f, 0.3f, 0.6f}, 2.2f); }
Template magnetEffect() { return burst("MagnetDie", {1, 0.3f, 0.3f, 0.6f}, 2.2f); }

Template itemEffect(std::shared_ptr<Material> material) {
    return [material = std::move(material)](Scene& s) -> GameObject& {
        static const auto mesh = Mesh::quad({1.2f, 1.2f});
        static const auto clip = popClip("Picture", kItemEffectLife, 0.6f, 1.4f, 1.5f);
        GameObject& fx = s.create("ItemEffect");
        GameObject& card = s.create("Picture", &fx);
        card.setLocalScale(Vector3(0.6f));
        card.add<MeshRenderer>(mesh, material);
        fx.add<Animation>(std::vector{clip}).Play();
        fx.add<DestroyEffect>().time = kItemEffectLife;
        return fx;
    };
}

Template powerUpEntry() {
    return [](Scene& s) -> GameObject& {
        // Placed by the list it joins: a dark disc with a light edge, the ring draining round it and
        // the power-up's picture in the middle.
        GameObject& entry = s.create("pwEntry");
        entry.add<UIRect>(Vector2{0, 1}, Vector2{0, 1}, Vector2{0, -kEntrySize}, Vector2{kEntrySize, 0});
        Image& edge = entry.add<Image>();
        edge.color = ui::palette::ink;
        edge.cornerRadius = kEntrySize / 2;
        ui::panel(s, entry, "Disc", ui::Place::inset(6), {0.10f, 0.16f, 0.40f, 0.92f}, kEntrySize / 2 - 6);
        ui::image(s, entry, "Icon", ui::Place::inset(6)).fillMethod = FillMethod::Radial360;
        ui::image(s, entry, "Icon2", ui::Place::inset(26));
        return entry;
    };
}

PickupVolumes addPickupVolumes(Scene& scene, GameObject& player, GameObject* hud) {
    // The pickup volume hugs the runner: coins in the next lane (2 units across) stay out of reach.
    GameObject& absorbVolume = scene.create("ItemAbsorb", &player);
    absorbVolume.add<BoxCollider>(Vector3{1.4f, 2.4f, 1.6f}, Vector3{0, 1.1f, 0.2f}, true);
    itemAbsorb& absorb = absorbVolume.add<itemAbsorb>();

    // The look-ahead spans every lane, ground and air, from just ahead of the runner to beyond where
    // new pieces are dressed, so coins spin and paid-out items vanish before they come close.
    GameObject& lookAheadVolume = scene.create("CoinRotation", &player);
    lookAheadVolume.add<BoxCollider>(Vector3{10, 16, 70}, Vector3{0, 6, 36}, true);
    CoinRotation& lookAhead = lookAheadVolume.add<CoinRotation>();

    // The magnet reaches over all lanes a little way ahead; coins are pulled to a point in front of the
    // runner's chest and released within 4 units of it, on the runner's own line.
    GameObject& magnetVolume = scene.create("Magnet", &player);
    magnetVolume.add<BoxCollider>(Vector3{9, 8, 18}, Vector3{0, 2, 8}, true);
    Magnet& magnet = magnetVolume.add<Magnet>();
    GameObject& pullPoint = scene.create("MagnetAbsorbPos", &player);
    pullPoint.setLocalPosition({0, 1.1f, 0.5f});
    magnet.magnetAbsorbPos = pullPoint;

    // Effects.
    absorb.prefCoinDie = coinEffect();
    absorb.preftapDie = bootsEffect();
    absorb.prefdoubleDie = doubleCoinsEffect();
    absorb.prefmagnetDie = magnetEffect();
    absorb.itemEffectMaterial = std::make_shared<Material>("transparent");
    absorb.itemEffectObject = itemEffect(absorb.itemEffectMaterial);
    assignPickupPictures(absorb);

    // HUD: the power-up list down the left side, the pop-up window across the top.
    if (!hud) hud = &ui::canvas(scene, "PickupHud", 2);
    GameObject& list = ui::node(scene, *hud, "pwList", {{0, 1}, {0, 1}, {30, -1060}, {190, -270}});
    StackLayout& stack = list.add<StackLayout>();
    stack.slot = {kEntrySize, kEntrySize};
    stack.spacing = 18;
    absorb.pwList = list;
    absorb.pwEntry = powerUpEntry();

    // The pop-up: the picture on a glow in a round badge at the left, the text beside it.
    GameObject& window = ui::window(scene, *hud, "infoWindow", ui::Place::from(ui::kTop, 0, -470, 1000, 280));
    ui::picture(scene, window, "Glow", ui::Place::from(ui::kLeft, 132, 7, 290, 290), uiart::glow(), {1, 0.9f, 0.4f, 0.7f});
    ui::panel(scene, window, "Badge", ui::Place::from(ui::kLeft, 132, 7, 196, 196), ui::palette::ink, 98);
    ui::panel(scene, window, "BadgeFace", ui::Place::from(ui::kLeft, 132, 7, 182, 182), {0.98f, 0.96f, 0.86f, 1}, 91);
    absorb.infoImage = ui::image(scene, window, "infoImage", ui::Place::from(ui::kLeft, 132, 7, 150, 150));
    absorb.infoText = ui::raisedLabel(scene, window, "infoText", "", {{0, 0}, {1, 1}, {244, 34}, {-28, -20}}, 42,
                                      ui::palette::accent);
    absorb.infoWindow = window;
    window.setActive(false);

    return {&absorb, &lookAhead, &magnet};
}
