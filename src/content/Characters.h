// src/content/Characters.h: the runner's jointed body, its skins and its extra parts, made in code.
//
// The body is a tree of joints below a model root named "Runner": every joint is a child object
// whose origin is the joint's pivot, carrying its own part's renderer (each with a material of its
// own), so that clips turn the parts about their joints and a skin can be laid on each renderer.
// Standing, the feet are at the root's y = 0, the top of the head at about 1.85, facing +Z; the
// runner's right hand is on +X.
//
// Every skin is one 128x128 atlas: the body takes its faces from the upper part, and the strip at
// the bottom holds colour swatches that the extra parts and the props read. Swatch 0 is white in
// every skin, and the props take all their colour from vertex colours over it, so a skin laid on
// the whole model (props included) changes only the character.
#pragma once

#include "content/ModelKit.h"
#include "meta/CharacterOffer.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace characters {

inline constexpr int kSkinSize = 128;
inline constexpr const char* kRunnerRoot = "Runner";

// ---- joints ----

// The joints of a figure in a fixed order, parents before children.
enum JointId : int {
    Hips,
    Torso,
    Head,
    ArmL,
    ForearmL,
    HandL,
    ArmR,
    ForearmR,
    HandR,
    LegL,
    ShinL,
    FootL,
    LegR,
    ShinR,
    FootR,
    kJointCount
};

struct JointDef {
    const char* name;
    int parent;  // -1: a child of the model root
    Vector3 at;  // pivot, in the parent joint's space
};
const std::array<JointDef, kJointCount>& runnerJoints();
// "Hips", "Hips/Torso", "Hips/Torso/ArmL/ForearmL/HandL", ...: paths below the model root.
const std::array<std::string, kJointCount>& jointPaths();

// ---- skins ----

// The colour swatches along the bottom of every skin.
enum Swatch : int {
    White,
    SkinTone,
    SkinShade,
    HairColour,
    ShirtColour,
    TrousersColour,
    SoleColour,
    CapBrim,
    Frame,
    Lens,
    Wood,
    WoodDark,
    Blade,
    Hilt,
    Guard,
    kSwatchCount
};
kit::PixelRect swatch(Swatch s);

// What a skin paints.
struct Look {
    enum class HairStyle { Short, Spiky, Fringe, Bald, Long, Curly, Slick };
    enum class Top { Tee, Hoodie, Stripes, Jersey, Tracksuit, Vest, Argyle, Suit, Jacket, Leather, Ninja, Coat, Rags };
    enum class Emblem { None, Band, Star, Bolt, Heart, Badge };

    const char* name;
    Color skin, hair;
    HairStyle hairStyle;
    Top top;
    Color shirt, accent;
    Emblem emblem = Emblem::None;
    int number = -1;  // a shirt number on the back (and small on the front), or none
    bool longSleeves = false;
    Color trousers{0.2f, 0.3f, 0.55f, 1};
    bool shorts = false;
    Color socks{1, 1, 1, 1};  // shows between shorts and shoes
    Color shoes{0.95f, 0.95f, 0.95f, 1}, soles{0.95f, 0.95f, 0.95f, 1};
    Color cap{0.55f, 0.45f, 0.35f, 1}, capBrim{0.45f, 0.36f, 0.28f, 1};
    Color frame{0.1f, 0.1f, 0.12f, 1}, lens{0.55f, 0.8f, 0.95f, 1};
    Color wood{0.45f, 0.28f, 0.15f, 1};
    bool moustache = false;
    bool mask = false;    // a cloth over the face and head, the eyes left free
    bool undead = false;  // sunken eyes, a gaping mouth, stitches
    Color eyes{0.16f, 0.12f, 0.1f, 1};
};

// One row per character, in the shop's order (character k is entry k - 1): what its skin paints and its
// name, its price and the extra parts it wears. The shop, its skins and the menu's runner card count
// the characters from here.
struct Character {
    Look look;
    CharacterOffer offer;
};
const std::vector<Character>& characterTable();
// The same rows' looks, and the offers the shop is given.
const std::vector<Look>& characterLooks();
std::vector<CharacterOffer> characterOffers();
// Paints one skin atlas.
std::shared_ptr<Texture> paintSkin(const Look& look, const std::string& name);
// The characters' skins in the shop's order; made once and shared.
std::vector<std::shared_ptr<Texture>> characterSkins();

// ---- the body ----

// Part meshes of a figure, one per joint, in that joint's space, mapped onto the skin atlas.
struct FigureStyle {
    float armScale = 1;   // longer arms (the zombie's)
    bool ragged = false;  // torn cloth hanging off the shirt and trousers
};
std::array<std::shared_ptr<Mesh>, kJointCount> figureMeshes(const FigureStyle& style = {});
// The joints' pivots for a style (the arms' lower joints move out with armScale).
std::array<Vector3, kJointCount> jointPivots(const FigureStyle& style = {});

// The runner: the model root "Runner" below `parent`, with its joints and part renderers, skinned
// with character 1. Returns the model root (the shop's `PlayerMesh` / `PlayerMeshMenu`).
GameObject& buildRunnerModel(Scene& scene, GameObject& parent);

// A joint of a built model by id (nothing if it is missing).
GameObject* joint(GameObject& model, JointId id);

// ---- extra parts ----

// Each is attached to its joint of a model built by buildRunnerModel, starts hidden and takes the
// model's skin when laid on it. `name` lets the menu make its second set ("krukMenu", ...).
GameObject& buildKruk(Scene& scene, GameObject& model, const char* name = "kruk");  // a crook cane in the right hand
GameObject& buildCap(Scene& scene, GameObject& model, const char* name = "cap");    // a flat cap on the head
GameObject& buildSpectacles(Scene& scene, GameObject& model, const char* name = "spectate");  // glasses on the face
GameObject& buildHair(Scene& scene, GameObject& model, const char* name = "hair");            // long hair on the head
GameObject& buildSword(Scene& scene, GameObject& model, const char* name = "sword");          // a sword on the back

struct RunnerExtras {
    GameObject* kruk;
    GameObject* cap;
    GameObject* spectate;
    GameObject* hair;
    GameObject* sword;
};
RunnerExtras buildRunnerExtras(Scene& scene, GameObject& model);

struct MenuExtras {
    GameObject* krukMenu;
    GameObject* capMenu;
    GameObject* spectMenu;
};
MenuExtras buildMenuExtras(Scene& scene, GameObject& model);

}  // namespace characters
