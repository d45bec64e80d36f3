/*
 * Runs the character shop: browsing, buying and selecting characters, dressing the models, and
 * paying the video bonus. ProtectedPrefs holds the selected character in "Player" and an ownership
 * flag for each one, while numb is the zero-based character being previewed. The buttons change
 * numb or the saved state and clear doit; the next Update with isMenu set redraws the preview and
 * sets doit again, so it is not rebuilt every frame. Check goes the other way and dresses the
 * models from the saved selection.
 */
#include "meta/ShopMenu.h"

#include "flow/AudiosManager.h"
#include "meta/ProtectedPrefs.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SafeMath.h"

#include <string>

namespace {

// The label is the price with a space between thousands, kept by hand, so both fields of a row
// change together.
struct CharacterRow {
    std::int32_t price;
    const char* label;
};

// Characters 1 to 15. Character 1 is owned from the start.
constexpr CharacterRow kCharacters[15] = {
    {0, ""},
    {10000, "10 000"},
    {25000, "25 000"},
    {35000, "35 000"},
    {50000, "50 000"},
    {70000, "70 000"},
    {90000, "90 000"},
    {100000, "100 000"},
    {115000, "115 000"},
    {125000, "125 000"},
    {135000, "135 000"},
    {150000, "150 000"},
    {199000, "199 000"},
    {199000, "199 000"},
    {199000, "199 000"},
};

std::string ownershipKey(std::int32_t k) { return "Character" + std::to_string(k); }

void show(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

// A number outside 1 to 15 costs 0, the same as character 1, so BuyButton checks the range before
// it relies on this price.
std::int32_t ShopMenu::characterPrice(std::int32_t k) { return k >= 1 && k <= 15 ? kCharacters[k - 1].price : 0; }
const char* ShopMenu::characterPriceLabel(std::int32_t k) { return k >= 1 && k <= 15 ? kCharacters[k - 1].label : ""; }

// Compares object identity, not names. A new accessory that hangs under a model has to join this
// list, or laySkin will paint it with the body.
bool ShopMenu::isExtraPart(const GameObject* obj) const {
    for (const Ref<GameObject>* p : {&kruk, &cap, &spectate, &krukMenu, &capMenu, &spectMenu, &hair, &sword})
        if (p->get() == obj) return true;
    return false;
}

// Paints the object and everything below it, except accessories and what hangs under them. The
// exception applies to children only, so passing an accessory itself still paints it, which is how
// the part helpers dress one.
void ShopMenu::laySkin(GameObject* obj, const std::shared_ptr<Texture>& skin) const {
    if (!obj) return;
    for (const auto& c : obj->components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->material) r->setMainTexture(skin);
    for (auto* ch : obj->children())
        if (!isExtraPart(ch)) laySkin(ch, skin);
}

// Gives null outside the list, and laySkin hands that null on to the renderers as their texture.
std::shared_ptr<Texture> ShopMenu::skinAt(std::int32_t index) const {
    return index >= 0 && index < static_cast<std::int32_t>(skins.size()) ? skins[size_t(index)] : nullptr;
}

void ShopMenu::Start() {
    numb = 0;
    isMenu = false;
    doit = false;
    // A missing "Player" marks a first run. Ownership flags that already exist are kept; the
    // others become 1 for character 1 and 0 for the rest.
    if (!ProtectedPrefs::HasKey("Player")) {
        for (std::int32_t k = 1; k <= 15; ++k)
            if (!ProtectedPrefs::HasKey(ownershipKey(k))) ProtectedPrefs::SetInt(ownershipKey(k), k == 1 ? 1 : 0);
        ProtectedPrefs::SetInt("Player", 1);
    }
    Check();
    if (!noMenu) {
        show(rewardWindow, false);
        show(rewardButton, true);
    }
}

void ShopMenu::Check() {
    const std::int32_t P = ProtectedPrefs::GetInt("Player");
    show(sword, ProtectedPrefs::GetInt("Swords") >= 100);
    // Characters count from 1 and skins from 0, so character 9 wears skins[8]. A missing or
    // out-of-range selection falls back to the first skin.
    const std::int32_t index = P >= 2 && P <= 15 ? P - 1 : 0;
    const auto skin = skinAt(index);

    // A part is shown with the character's skin, or hidden.
    auto part = [&](const Ref<GameObject>& o, bool on, bool skinned = true) {
        show(o, on);
        if (on && skinned) laySkin(o.get(), skin);
    };

    // Without a menu there is a single model, so the menu copies of the accessories are left alone
    // and characters 13 to 15 do not get spectate.
    if (noMenu) {
        laySkin(PlayerMesh.get(), skin);
        part(kruk, P == 8);
        part(cap, P == 8);
        part(spectate, P == 9);
        part(hair, P == 13 || P == 15);
        return;
    }
    laySkin(PlayerMesh.get(), skin);
    laySkin(PlayerMeshMenu.get(), skin);
    const bool hairChar = P == 13 || P == 15;
    part(kruk, P == 8);
    part(cap, P == 8);
    part(krukMenu, P == 8);
    part(capMenu, P == 8);
    part(spectate, P == 9 || hairChar || P == 14, P == 9);  // 13 to 15 wear it unskinned
    part(spectMenu, P == 9);
    part(hair, hairChar);
}

void ShopMenu::Update() {
    if (Input::GetKey(KeyCode::Escape)) {
        Check();
        doit = false;
    }
    if (!isMenu || doit) return;

    const auto top = static_cast<std::int32_t>(skins.size()) - 1;
    // The row buttons move numb without limits and leave the clamping to this point: stepping left
    // from 0 gives -1, which returns to 0, and stepping past the last skin stays on it. An empty
    // list also gives 0.
    if (numb < 0) numb = 0;
    if (numb > top) numb = top < 0 ? 0 : top;
    laySkin(PlayerMesh.get(), skinAt(numb));

    if (numb >= 0 && numb <= 14) {
        const std::int32_t k = numb + 1;
        if (SkinName) SkinName->text.clear();
        const auto skin = skinAt(numb);
        auto part = [&](const Ref<GameObject>& o, bool on) {
            show(o, on);
            if (on) laySkin(o.get(), skin);
        };
        part(krukMenu, k == 8);
        part(capMenu, k == 8);
        part(spectMenu, k == 9);
        part(hair, k == 13 || k == 15);
        // Ownership decides which of the two buttons is shown. Character 1 has no buy state, hence
        // the test for k of 2 or more below.
        if (ProtectedPrefs::GetInt(ownershipKey(k)) == 1) {
            show(buyBtn, false);
            show(selectBtn, true);
            if (selectButtonText) selectButtonText->text = ProtectedPrefs::GetInt("Player") == k ? "Selected" : "Select";
        } else if (k >= 2) {
            show(buyBtn, true);
            show(selectBtn, false);
            if (price) price->text = characterPriceLabel(k);
        }
    }
    doit = true;
}

void ShopMenu::lRow() {
    doit = false;
    numb -= 1;
}

void ShopMenu::rRow() {
    doit = false;
    numb += 1;
}

void ShopMenu::isMenuOn() {
    doit = false;
    isMenu = true;
}

// Check puts the saved character back on the models, so a preview that was not selected does not
// remain after the shop closes.
void ShopMenu::isMenuOff() {
    isMenu = false;
    Check();
}

void ShopMenu::BuyButton() {
    doit = false;
    // A press can arrive after a row button moved numb but before Update clamped it, so the range
    // is tested again here.
    if (numb < 0 || numb > 14) return;
    const std::int32_t k = numb + 1;
    // Buying what is already owned would only take coins: the owner keeps the character for free.
    if (ProtectedPrefs::GetInt(ownershipKey(k)) == 1) return;
    const std::int32_t cost = characterPrice(k);
    // With numb 2 the character is 3 and costs 25000: a balance of 30000 falls to 5000, and one of
    // 24999 changes nothing.
    if (ProtectedPrefs::GetInt("Coins") >= cost) {
        ProtectedPrefs::SetInt(ownershipKey(k), 1);
        ProtectedPrefs::SetInt("Coins", ProtectedPrefs::GetInt("Coins") - cost);
    }
}

void ShopMenu::SelectButton() {
    doit = false;
    const std::int32_t k = numb >= 0 && numb <= 14 ? numb + 1 : 1;
    // Only an owned character can be selected.
    if (ProtectedPrefs::GetInt(ownershipKey(k)) != 1) return;
    // Only the saved choice changes here. The cleared doit makes Update relabel the button
    // "Selected", and Check dresses the models from this value later.
    ProtectedPrefs::SetInt("Player", k);
}

Routine ShopMenu::ADFinish() {
    static constexpr std::int32_t kBonus[6] = {150, 100, 250, 300, 500, 1500};
    // The range has to match the six entries of kBonus, as the result is used directly as an index
    // from 0 to 5.
    const std::int32_t bonus = kBonus[Random::Range(0, 6)];
    if (rewardInfo) rewardInfo->text = "You won " + std::to_string(bonus) + " gold!";
    // The gold is earned with the video: it is paid now, so that leaving the shop or the menu before
    // the message window closes loses nothing.
    ProtectedPrefs::SetInt("Coins", satAdd(ProtectedPrefs::GetInt("Coins"), bonus));
    // The message is already set when the window opens after 1.7 seconds; it closes 3 seconds
    // later, 4.7 seconds after the payment.
    co_await waitSeconds(1.7f);
    show(rewardWindow, true);
    if (AudiosManager::instance) AudiosManager::instance->PlayingSound("Push");
    co_await waitSeconds(3.0f);
    show(rewardWindow, false);
    // Only a draw of 0 leaves the reward button available; otherwise it is hidden until Start or a
    // later bonus shows it again.
    show(rewardButton, Random::Range(0, 2) == 0);
}
