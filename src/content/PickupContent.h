// src/content/PickupContent.h: what the run scene needs for pickups: the volumes that travel with the
// player, the pickup effects, the power-up HUD list and the pop-up window.
#pragma once

#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"

#include <memory>

class itemAbsorb;
class CoinRotation;
class Magnet;

struct PickupVolumes {
    itemAbsorb* absorb;       // on the player's pickup volume
    CoinRotation* lookAhead;  // on the volume ahead of the player
    Magnet* magnet;           // on the magnet's reach
};

// Adds to a run scene, as children of the player: the pickup volume with itemAbsorb, the look-ahead
// volume with CoinRotation (coins and items enter it well before they reach the player) and the
// magnet's reach with Magnet and its pull point. The power-up list and the pop-up window go under
// `hud` (a canvas object), or under a canvas of their own when none is given.
PickupVolumes addPickupVolumes(Scene& scene, GameObject& player, GameObject* hud = nullptr);

// The effect templates; each copy removes itself after a moment.
Template coinEffect();                                    // a coin taken
Template bootsEffect();                                   // the jump boots taken
Template doubleCoinsEffect();                             // double coins taken
Template magnetEffect();                                  // the magnet taken
Template itemEffect(std::shared_ptr<Material> material);  // a collectible or potato: shows the material's texture
// One entry of the power-up list: a panel with the draining ring "Icon" and the picture "Icon2".
Template powerUpEntry();

// How long a copy of each effect lives, in seconds.
constexpr float kBurstLife = 0.45f;
constexpr float kItemEffectLife = 0.9f;
