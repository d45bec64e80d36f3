// src/meta/ShopMenu.h: the character shop: browse, buy and select the runner's look; the coin bonus.
#pragma once

#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Routine.h"
#include "platform/UI.h"

#include <cstdint>
#include <memory>
#include <vector>

class ShopMenu : public Behaviour {
public:
    Ref<GameObject> rewardWindow;
    Ref<Text> rewardInfo;
    Ref<GameObject> rewardButton;
    bool isMenu = false;  // the shop window is open: browsing is live
    std::vector<std::shared_ptr<Texture>> skins;
    std::int32_t numb = 0;
    Ref<GameObject> PlayerMesh;
    Ref<GameObject> PlayerMeshMenu;
    Ref<GameObject> kruk, cap, spectate;
    Ref<GameObject> krukMenu, capMenu, spectMenu;
    Ref<GameObject> hair;
    Ref<Text> SkinName;
    Ref<Text> price;
    Ref<Text> selectButtonText;
    Ref<GameObject> buyBtn;
    Ref<GameObject> selectBtn;
    bool doit = false;
    Ref<GameObject> sword;
    bool noMenu = false;

    // Button operations.
    void lRow();
    void rRow();
    void BuyButton();
    void SelectButton();
    void isMenuOn();
    void isMenuOff();

    void Check();
    Routine ADFinish();

    // Price and price label of character k (1..15).
    static std::int32_t characterPrice(std::int32_t k);
    static const char* characterPriceLabel(std::int32_t k);

    // Lays a skin on every renderer of an object and its children, leaving out the extra parts, which
    // are dressed on their own.
    void laySkin(GameObject* obj, const std::shared_ptr<Texture>& skin) const;

protected:
    void Start() override;
    void Update() override;

private:
    std::shared_ptr<Texture> skinAt(std::int32_t index) const;
    bool isExtraPart(const GameObject* obj) const;
};
