#include "pickups/itemAbsorb.h"

#include "flow/AudiosManager.h"
#include "flow/GameFlags.h"
#include "meta/ProtectedPrefs.h"
#include "pickups/Catalogue.h"
#include "platform/core/SafeMath.h"
#include "platform/core/Stats.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Time.h"
#include "run/RunState.h"
#include "run/RunTuning.h"

#include <array>
#include <string>

namespace {

// The kinds whose last read count is kept in a field.
struct CounterField {
    const char* tag;
    std::int32_t itemAbsorb::*field;
};
constexpr std::array<CounterField, 5> kCounterFields{{
    {"Sword", &itemAbsorb::swordCount},
    {"Pig", &itemAbsorb::pigCount},
    {"Korz", &itemAbsorb::korzCount},
    {"Emerald", &itemAbsorb::emeraldCount},
    {"Book", &itemAbsorb::bookCount},
}};

void play(const char* sound) {
    if (*sound && AudiosManager::instance) AudiosManager::instance->PlayingSound(sound);
}

// A sprite of the whole texture, or none without a texture.
std::shared_ptr<Sprite> wholeSprite(const std::shared_ptr<Texture>& texture, Vector2 pivot, float pixelsPerUnit) {
    if (!texture) return nullptr;
    return Sprite::Create(texture, {0, 0, float(texture->width), float(texture->height)}, pivot, pixelsPerUnit);
}

void addCoins(std::int32_t n) { GameFlags::coin = satAdd(GameFlags::coin, n); }

}  // namespace

// A timed power-up pickup: its effect, flag, opening operation and the counter an extension lowers.
struct itemAbsorb::PowerUpPickup {
    const char* tag;
    Template itemAbsorb::*effect;  // none for the rides
    bool* flag;
    void (itemAbsorb::*open)();  // none for the plane
    float* elapsed;              // none for the plane: a second plane changes nothing
    const float* duration;
};

void itemAbsorb::Start() {
    doubleCoin = false;
    cointimer = 0;
}

const std::shared_ptr<Texture>& itemAbsorb::pictureOf(std::string_view tag) const {
    static const std::shared_ptr<Texture> none;
    const auto it = pictures.find(tag);
    return it == pictures.end() ? none : it->second;
}

void itemAbsorb::OnTriggerEnter(Collider& other) {
    GameObject& p = other.gameObject();
    if (p.destroyPending()) return;  // taken already: a second collider of it must not pay again
    const PickupType* kind = findPickup(p.tag());
    if (!kind) return;  // not a pickup

    switch (kind->kind) {
    case PickupClass::Coin:
        spawnEffect(prefCoinDie, {1.2f, 4, 7});
        addCoins(doubleCoin ? 2 * tuning::coinValue : tuning::coinValue);
        play(kind->sound);
        scene().destroy(&p);
        break;
    case PickupClass::PowerUp:
        if (!takePowerUp(*kind, p)) return;
        break;
    case PickupClass::Life: takePotato(*kind, p); break;
    case PickupClass::Collectible: takeCollectible(*kind, p); break;
    case PickupClass::Bag: takeBag(*kind, p); break;
    }
    Stats::count("pickup." + p.tag());
}

bool itemAbsorb::takePowerUp(const PickupType& kind, GameObject& pickup) {
    static const PowerUpPickup rows[] = {
        {"Magnet", &itemAbsorb::prefmagnetDie, &RunState::iMagnet, &itemAbsorb::mg, &RunState::cM, &RunState::magnetTime},
        {"Fly", nullptr, &RunState::iFly, &itemAbsorb::kv, &RunState::cF, &RunState::flyTime},
        {"Plane", nullptr, &RunState::iPlane, nullptr, nullptr, nullptr},
        {"Bots", &itemAbsorb::preftapDie, &RunState::doubleJump, &itemAbsorb::bt, &RunState::cJ, &RunState::doubleJumpTime},
        {"Star", &itemAbsorb::prefdoubleDie, &doubleCoin, &itemAbsorb::dc, &cointimer, &RunState::doubleCoinTime},
    };
    const PowerUpPickup* found = nullptr;
    for (const PowerUpPickup& r : rows)
        if (pickup.tag() == r.tag) found = &r;
    if (!found) return false;
    const PowerUpPickup& row = *found;

    if (row.effect) spawnEffect(this->*row.effect, {0, 3, 2});
    if (!*row.flag) {
        *row.flag = true;
        if (row.open) (this->*row.open)();
    } else if (row.elapsed) {
        *row.elapsed -= *row.duration;  // one more full duration, with no upper limit
    }
    play(kind.sound);
    scene().destroy(&pickup);
    return true;
}

void itemAbsorb::takeCollectible(const PickupType& kind, GameObject& pickup) {
    showItemEffect(pictureOf(kind.tag));
    play(kind.sound);
    const std::int32_t before = ProtectedPrefs::GetInt(kind.countKey);
    for (const CounterField& c : kCounterFields)
        if (pickup.tag() == c.tag) this->*c.field = before;
    ProtectedPrefs::SetInt(kind.countKey, satAdd(before, 1));
    scene().destroy(&pickup);
    // Only the pickup that lands exactly on the target announces it, and only while it is unpaid.
    if (ProtectedPrefs::GetInt(kind.countKey) == kind.target && ProtectedPrefs::GetInt(kind.flagKey) == 0)
        startRoutine(GetAchievement(kind.popup));
}

void itemAbsorb::takePotato(const PickupType& kind, GameObject& pickup) {
    showItemEffect(pictureOf(kind.tag));
    potatoCount = ProtectedPrefs::GetInt("Potatos");
    play(kind.sound);
    ProtectedPrefs::SetInt("Potatos", satAdd(potatoCount, 1));
    scene().destroy(&pickup);
    getPotato = true;
}

void itemAbsorb::takeBag(const PickupType& kind, GameObject& pickup) {
    addCoins(doubleCoin ? satAdd(kind.reward.coins, kind.reward.coins) : kind.reward.coins);
    play(kind.sound);
    scene().destroy(&pickup);
    startRoutine(GetAchievement(kind.popup));  // every bag, with no flag
}

void itemAbsorb::showItemEffect(const std::shared_ptr<Texture>& picture) {
    if (itemEffectMaterial) itemEffectMaterial->mainTexture = picture;
    if (!itemEffectObject) return;
    GameObject& effect = scene().spawn(itemEffectObject, gameObject().position() + Vector3(0, 3, 2),
                                       gameObject().rotation());
    effect.setParent(&gameObject(), true);  // the effect travels with the player
}

void itemAbsorb::spawnEffect(const Template& effect, const Vector3& offset) {
    if (effect) scene().spawn(effect, gameObject().position() + offset, gameObject().rotation());
}

// ---- power-up HUD ----

void itemAbsorb::mg() { openEntry(mPanel, mIco, mIco2, mLoad, magnetIco, 128); }
void itemAbsorb::kv() { openEntry(kPanel, kIco, kIco2, kvLoad, koverIco, 100); }
void itemAbsorb::bt() { openEntry(bPanel, bIco, bIco2, bLoad, botIco, 100); }
void itemAbsorb::dc() { openEntry(sPanel, sIco, sIco2, sLoad, starIco, 100); }

void itemAbsorb::openEntry(Ref<GameObject>& panel, Ref<Image>& overlay, Ref<Image>& picture,
                           const std::shared_ptr<Texture>& overlayTexture, const std::shared_ptr<Texture>& pictureTexture,
                           float pixelsPerUnit) {
    if (!pwEntry) return;
    // An entry left over from a power-up that ended in the frame before this pickup would otherwise stay
    // on the HUD for good, since the field now points at the new one.
    if (panel) scene().destroy(panel.get());
    GameObject& entry = scene().spawn(pwEntry);
    panel = entry;
    if (pwList) entry.setParent(pwList.get(), true);
    if (GameObject* icon2 = entry.child("Icon2")) {
        picture = icon2->get<Image>();
        if (picture) picture->sprite = wholeSprite(pictureTexture, {0, 0}, pixelsPerUnit);
    }
    if (GameObject* icon = entry.child("Icon")) {
        overlay = icon->get<Image>();
        if (overlay) overlay->sprite = wholeSprite(overlayTexture, {0, 0}, pixelsPerUnit);
    }
}

void itemAbsorb::Update() {
    // Double coins runs on its own timer; at a time scale of 0 the frame time is 0 and it stands still.
    if (doubleCoin) {
        cointimer += Time::deltaTime;
        if (cointimer >= RunState::doubleCoinTime) {
            doubleCoin = false;
            cointimer = 0;
        }
    }
    if (GameFlags::pause) return;

    // Each overlay is empty a little before its power-up ends; the fly ride's before its descent.
    showTimer(RunState::doubleJump, RunState::cJ, RunState::doubleJumpTime - 0.3f, bIco, bPanel);
    showTimer(RunState::iFly, RunState::cF, RunState::flyTime + 2.7f, kIco, kPanel);
    showTimer(RunState::iMagnet, RunState::cM, RunState::magnetTime - 0.3f, mIco, mPanel);
    showTimer(doubleCoin, cointimer, RunState::doubleCoinTime - 0.3f, sIco, sPanel);
}

void itemAbsorb::showTimer(bool on, float elapsed, float divisor, Ref<Image>& overlay, Ref<GameObject>& panel) {
    if (on) {
        // A negative elapsed time (after an extension) shows full: the image keeps its fill within 0..1.
        if (overlay) overlay->setFillAmount(divisor > 0 ? 1 - elapsed / divisor : 0);
    } else if (panel) {
        scene().destroy(panel.get());
    }
}

// ---- completion pop-up ----

Routine itemAbsorb::GetAchievement(std::int32_t id) {
    const PickupType* row = findPopup(id);
    if (infoText) infoText->text = row ? popupText(*row) : "";
    if (infoImage) infoImage->sprite = row ? wholeSprite(pictureOf(row->tag), {0.5f, 0.5f}, 100) : nullptr;
    // Pop-ups share the window: a later one overwrites it, the first to end hides it.
    if (infoWindow) infoWindow->setActive(true);
    play("Push");
    co_await waitSeconds(5);
    if (infoWindow) infoWindow->setActive(false);
}
