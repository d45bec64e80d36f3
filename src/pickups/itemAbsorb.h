// src/pickups/itemAbsorb.h: the player's pickup volume: credits pickups, opens power-ups, pop-ups.
//
// Sits on the trigger volume that travels with the player. A pickup entering it is recognised by its
// tag: coins and bags go to the run's coin count, collectible items and potatoes to their saved counts,
// power-ups are switched on (or lengthened) and get an entry in the power-up HUD list. A collection
// count that lands on its target starts the completion pop-up. It owns the power-up flags
// (PickupState, its base: itemAbsorb::doubleCoin, itemAbsorb::resetClassState()).
#pragma once

#include "pickups/PickupState.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/UI.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct PickupType;

class itemAbsorb : public Behaviour, public PickupState {
public:
    // Pickup effects, spawned where the pickup was taken.
    Template prefCoinDie;
    Template preftapDie;
    Template prefdoubleDie;
    Template prefmagnetDie;

    // The power-up HUD: entries made from pwEntry (children "Icon" and "Icon2") go under pwList.
    Template pwEntry;
    Ref<GameObject> pwList;
    std::shared_ptr<Texture> magnetIco, koverIco, botIco, starIco;  // pictures ("Icon2")
    std::shared_ptr<Texture> mLoad, kvLoad, bLoad, sLoad;           // draining timer overlays ("Icon")
    Ref<Image> mIco, kIco, bIco, sIco;                              // overlay images of the live entries
    Ref<Image> mIco2, kIco2, bIco2, sIco2;                          // picture images of the live entries
    Ref<GameObject> mPanel, kPanel, bPanel, sPanel;                 // the live entries, absent when none

    // Saved counts as read at the last pickup of that kind, before the increment.
    std::int32_t bookCount = 0;
    std::int32_t emeraldCount = 0;
    std::int32_t korzCount = 0;
    std::int32_t pigCount = 0;
    std::int32_t potatoCount = 0;
    std::int32_t swordCount = 0;

    // The effect of a collectible or potato pickup; its material shows the picture of that kind.
    Template itemEffectObject;
    std::shared_ptr<Material> itemEffectMaterial;

    // The picture of each kind by its tag (the bag of gold's, the life's and every collectible's), for
    // the pickup effect and the pop-up; the scene fills it from the pickup table.
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> pictures;
    const std::shared_ptr<Texture>& pictureOf(std::string_view tag) const;

    // The pop-up window.
    Ref<GameObject> infoWindow;
    Ref<Image> infoImage;
    Ref<Text> infoText;

    // Opening operations: each adds the HUD entry of its power-up.
    void mg();  // the magnet
    void kv();  // the fly ride
    void bt();  // the boots
    void dc();  // double coins

    // The pop-up routine: shows pop-up `id` for 5 seconds. Start it on this component.
    Routine GetAchievement(std::int32_t id);

protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    struct PowerUpPickup;
    bool takePowerUp(const PickupType& kind, GameObject& pickup);
    void takeCollectible(const PickupType& kind, GameObject& pickup);
    void takePotato(const PickupType& kind, GameObject& pickup);
    void takeBag(const PickupType& kind, GameObject& pickup);
    void showItemEffect(const std::shared_ptr<Texture>& picture);
    void spawnEffect(const Template& effect, const Vector3& offset);
    void openEntry(Ref<GameObject>& panel, Ref<Image>& overlay, Ref<Image>& picture,
                   const std::shared_ptr<Texture>& overlayTexture, const std::shared_ptr<Texture>& pictureTexture,
                   float pixelsPerUnit);
    void showTimer(bool on, float elapsed, float divisor, Ref<Image>& overlay, Ref<GameObject>& panel);
};
