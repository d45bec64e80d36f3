// src/content/Creatures.h: the zombie that chases the runner, and the hazards that come alive as the
// runner reaches them. All face +Z and stand on y = 0 of their root (the zombie's body can be raised
// to stand on the road while its root follows a point below the runner's feet).
#pragma once

#include "platform/runtime/Animation.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace characters {

// ---- the zombie ----

inline constexpr const char* kZombieBody = "Body";

struct ZombieParts {
    GameObject* zombie;        // the root: carries the clip player with "ZombieRun" (default) and "ZombieAttack"
    MeshRenderer* meshZombie;  // the whole body's one renderer (on the child "Body")
};
// The camera looks over the chasing zombie at the runner: a little smaller than the runner and half
// a step to the right of the point it follows, it leaves the runner in sight.
inline constexpr float kZombieAside = 0.75f;
inline constexpr float kZombieSize = 0.9f;

// A green, ragged, hunched figure on the runner's joints, its arms reaching out ahead. Its body
// stands `feetAboveOrigin` above the root and kZombieAside to its right.
ZombieParts buildZombie(Scene& scene, GameObject* parent = nullptr, float feetAboveOrigin = 0);
// "ZombieRun" (a lurching run, looped) and "ZombieAttack" (lunging and clawing, looped), for a body
// at `bodyPath` below the object that plays them.
std::vector<std::shared_ptr<const AnimationClip>> zombieClips(const std::string& bodyPath = kZombieBody);
std::shared_ptr<Texture> zombieSkin();

// ---- hazards ----

// What a hazard draws with: `skin` for its textured parts (it must carry the hazard's skin texture),
// `plain` for parts painted in vertex colours. Left empty, every part gets a lit material of its
// own; the street passes its curved materials so that the hazard bends with the road.
struct CreatureMaterials {
    std::shared_ptr<Material> skin;
    std::shared_ptr<Material> plain;
};

// A woolly mammoth: its root carries the clip player whose default clip "Mamont" (1.5 s, once)
// rears the beast up and brings its front feet down 0.85 s in, raising a ring of dust. Standing it
// spans x = -0.85 .. 0.85, y = 0 .. 2.6 and z = -1.55 (tail) .. 2.5 (tusk tips).
GameObject& buildMammoth(Scene& scene, GameObject* parent = nullptr, const CreatureMaterials& with = {});
// The mammoth's fur and ivory, the texture its skin material carries.
std::shared_ptr<Texture> mammothSkin();

// A barrier arm on a striped post: its root's default clip "Gate" (1 s, once) swings the arm from
// upright down across the lane with a bounce while the lamps blink. The post stands at x = 0, the
// lowered arm reaches along +X to kGateReach at height kGateHeight.
GameObject& buildBoomGate(Scene& scene, GameObject* parent = nullptr, const CreatureMaterials& with = {});
inline constexpr float kGateReach = 2.2f;
inline constexpr float kGateHeight = 1.15f;

}  // namespace characters
