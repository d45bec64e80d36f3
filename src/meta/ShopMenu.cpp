/*
 * Dresses the runner's models from the saved selection and runs the shop's browsing, buying and
 * selecting. Saved keys hold the lasting state: which characters are owned, which one is selected,
 * and the coins. Check() dresses the models from those keys, while Update() dresses them from
 * numb, the character being previewed. The button methods change only numb, the flags or the saved
 * keys and clear doit, so the next Update() with the shop open redraws once. Closing the shop
 * calls Check(), which replaces the preview with the selected look.
 */
#include "meta/ShopMenu.h"

#include "flow/AudiosManager.h"
#include "meta/ProtectedPrefs.h"
#include "platform/core/Random.h"
#include "platform/core/SafeMath.h"
#include "platform/runtime/Input.h"

#include <string>

namespace {

std::string ownershipKey(std::int32_t k) { return "Character" + std::to_string(k); }

// An unset reference is skipped, so a scene may leave out parts, windows or buttons.
void show(const Ref<GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

}  // namespace

std::int32_t ShopMenu::characterCount() const { return static_cast<std::int32_t>(characters.size()); }

const CharacterOffer* ShopMenu::offer(std::int32_t k) const {
    return k >= 1 && k <= characterCount() ? &characters[size_t(k - 1)] : nullptr;
}

std::int32_t ShopMenu::characterPrice(std::int32_t k) const {
    const CharacterOffer* o = offer(k);
    return o ? o->price : 0;
}

std::string ShopMenu::priceLabel(std::int32_t price) {
    if (price <= 0) return "";
    const std::string digits = std::to_string(price);
    std::string label;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever the digits left are a multiple of three: for 10000, at i = 2
        // three digits remain, giving "10 000". The i > 0 test keeps "100" from starting with a
        // space.
        if (i > 0 && (digits.size() - i) % 3 == 0) label += ' ';
        label += digits[i];
    }
    return label;
}

bool ShopMenu::isExtraPart(const GameObject* obj) const {
    for (const Ref<GameObject>* p : {&kruk, &cap, &spectate, &krukMenu, &capMenu, &spectMenu, &hair, &sword})
        if (p->get() == obj) return true;
    return false;
}

// Only children are tested against the extra parts, not obj itself, so a part can still be skinned
// by passing it in directly, as Check() and Update() do.
void ShopMenu::laySkin(GameObject* obj, const std::shared_ptr<Texture>& skin) const {
    if (!obj) return;
    for (const auto& c : obj->components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->material) r->setMainTexture(skin);
    for (auto* ch : obj->children())
        if (!isExtraPart(ch)) laySkin(ch, skin);
}

std::shared_ptr<Texture> ShopMenu::skinAt(std::int32_t index) const {
    return index >= 0 && index < static_cast<std::int32_t>(skins.size()) ? skins[size_t(index)] : nullptr;
}

void ShopMenu::Start() {
    numb = 0;
    isMenu = false;
    doit = false;
    // The "Player" key marks that the first start is done. It is written after the ownership keys,
    // and ownership already saved is kept.
    if (!ProtectedPrefs::HasKey("Player")) {
        for (std::int32_t k = 1; k <= characterCount(); ++k)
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
    // The pickup table's Sword row has the same target of 100, so the two must change together.
    show(sword, ProtectedPrefs::GetInt("Swords") >= 100);
    // A saved value outside the characters is dressed as character 1.
    const CharacterOffer* o = offer(P);
    // With five characters, a saved 3 gives skin index 2, while a saved 9 has no offer and gives
    // index 0 with character 1's parts.
    const std::int32_t index = o ? P - 1 : 0;
    if (!o) o = offer(1);
    const auto skin = skinAt(index);
    const CharacterOffer wears = o ? *o : CharacterOffer{};

    // A part is shown with the character's skin, or hidden.
    auto part = [&](const Ref<GameObject>& o, bool on, bool skinned = true) {
        show(o, on);
        if (on && skinned) laySkin(o.get(), skin);
    };

    if (noMenu) {
        laySkin(PlayerMesh.get(), skin);
        part(kruk, wears.kruk);
        part(cap, wears.cap);
        part(spectate, wears.spectacles);
        part(hair, wears.hair);
        return;
    }
    laySkin(PlayerMesh.get(), skin);
    laySkin(PlayerMeshMenu.get(), skin);
    part(kruk, wears.kruk);
    part(cap, wears.cap);
    part(krukMenu, wears.kruk);
    part(capMenu, wears.cap);
    // Plain spectacles are shown without laying the character's skin on them; only the character's
    // own spectacles take it.
    part(spectate, wears.spectacles || wears.plainSpectaclesInMenu, wears.spectacles);
    part(spectMenu, wears.spectacles);
    part(hair, wears.hair);
}

void ShopMenu::Update() {
    if (Input::GetKey(KeyCode::Escape)) {
        Check();
        doit = false;
    }
    if (!isMenu || doit) return;

    const auto top = static_cast<std::int32_t>(skins.size()) - 1;
    if (numb < 0) numb = 0;
    // The arrows move numb without limits and it is brought back here: with five skins, 5 becomes
    // 4. With no skins top is -1, and numb becomes 0 rather than -1.
    if (numb > top) numb = top < 0 ? 0 : top;
    laySkin(PlayerMesh.get(), skinAt(numb));

    if (const CharacterOffer* shown = offer(numb + 1)) {
        const std::int32_t k = numb + 1;
        if (SkinName) SkinName->text.clear();
        const auto skin = skinAt(numb);
        auto part = [&](const Ref<GameObject>& o, bool on) {
            show(o, on);
            if (on) laySkin(o.get(), skin);
        };
        part(krukMenu, shown->kruk);
        part(capMenu, shown->cap);
        part(spectMenu, shown->spectacles);
        part(hair, shown->hair);
        if (ProtectedPrefs::GetInt(ownershipKey(k)) == 1) {
            show(buyBtn, false);
            show(selectBtn, true);
            if (selectButtonText) selectButtonText->text = ProtectedPrefs::GetInt("Player") == k ? "Selected" : "Select";
        } else if (k >= 2) {
            show(buyBtn, true);
            show(selectBtn, false);
            if (price) price->text = priceLabel(shown->price);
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

// isMenu goes off first, so Update() no longer draws the preview over the look that Check()
// restores.
void ShopMenu::isMenuOff() {
    isMenu = false;
    Check();
}

void ShopMenu::BuyButton() {
    doit = false;
    const std::int32_t k = numb + 1;
    // A press can come before Update() has brought numb back into range, so the offer is checked
    // again here.
    if (!offer(k)) return;
    // Buying what is already owned would only take coins: the owner keeps the character for free.
    if (ProtectedPrefs::GetInt(ownershipKey(k)) == 1) return;
    const std::int32_t cost = characterPrice(k);
    if (ProtectedPrefs::GetInt("Coins") >= cost) {
        ProtectedPrefs::SetInt(ownershipKey(k), 1);
        ProtectedPrefs::SetInt("Coins", ProtectedPrefs::GetInt("Coins") - cost);
    }
}

void ShopMenu::SelectButton() {
    doit = false;
    const std::int32_t k = offer(numb + 1) ? numb + 1 : 1;
    // Only an owned character can be selected.
    if (ProtectedPrefs::GetInt(ownershipKey(k)) != 1) return;
    ProtectedPrefs::SetInt("Player", k);
}

Routine ShopMenu::ADFinish() {
    static constexpr std::int32_t kBonus[6] = {150, 100, 250, 300, 500, 1500};
    // The range must match the number of amounts in kBonus, or the index could run past the array.
    const std::int32_t bonus = kBonus[Random::Range(0, 6)];
    if (rewardInfo) rewardInfo->text = "You won " + std::to_string(bonus) + " gold!";
    // The gold is earned with the video: it is paid now, so that leaving the shop or the menu before
    // the message window closes loses nothing.
    ProtectedPrefs::SetInt("Coins", satAdd(ProtectedPrefs::GetInt("Coins"), bonus));
    co_await waitSeconds(1.7f);
    show(rewardWindow, true);
    if (AudiosManager::instance) AudiosManager::instance->PlayingSound("Push");
    co_await waitSeconds(3.0f);
    show(rewardWindow, false);
    // The button stays on offer for one of the two draws and is hidden for the other.
    show(rewardButton, Random::Range(0, 2) == 0);
}
