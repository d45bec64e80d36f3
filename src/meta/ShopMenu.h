// src/meta/ShopMenu.h: the character shop: browse, buy and select the runner's look; the coin bonus.
#pragma once

#include "meta/CharacterOffer.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/Render.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/UI.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ShopMenu : public Behaviour {
public:
    Ref<GameObject> rewardWindow;  // the coin bonus's message window
    Ref<Text> rewardInfo;          // its message
    Ref<GameObject> rewardButton;  // the button that offers the bonus
    bool isMenu = false;           // the shop window is open: browsing is live
    std::vector<std::shared_ptr<Texture>> skins;
    std::vector<CharacterOffer> characters;  // scene: character k (1, 2, ...) is entry k - 1
    std::int32_t numb = 0;                   // the previewed character, counted from 0 (character numb + 1)
    Ref<GameObject> PlayerMesh;              // the model that shows the selected look, and the preview while browsing
    Ref<GameObject> PlayerMeshMenu;          // the menu's second model, always in the selected look
    // The extra parts: kruk the crook cane, cap the flat cap, spectate the glasses; the ...Menu set is
    // the same parts on the menu's models; hair the long hair, on either.
    Ref<GameObject> kruk, cap, spectate;
    Ref<GameObject> krukMenu, capMenu, spectMenu;
    Ref<GameObject> hair;
    Ref<Text> SkinName;  // the name label, which browsing clears
    Ref<Text> price;     // the previewed character's price label
    Ref<Text> selectButtonText;
    Ref<GameObject> buyBtn;
    Ref<GameObject> selectBtn;
    bool doit = false;      // the browsing display is up to date for numb; cleared by whatever changes it
    Ref<GameObject> sword;  // the sword on the back, once the swords' mission is reached
    bool noMenu = false;    // a copy in a scene without the shop: it only dresses PlayerMesh

    // Button operations.
    void lRow();
    void rRow();
    void BuyButton();
    void SelectButton();
    void isMenuOn();
    void isMenuOff();

    void Check();
    Routine ADFinish();

    // The number of characters, the offer of character k (1..count; none for any other k) and its price.
    std::int32_t characterCount() const;
    const CharacterOffer* offer(std::int32_t k) const;
    std::int32_t characterPrice(std::int32_t k) const;
    // A price as the shop labels it, its thousands set apart ("10 000"); "" for a runner owned from the start.
    static std::string priceLabel(std::int32_t price);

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
