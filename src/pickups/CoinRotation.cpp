/*
 * Sorts what enters the volume by tag alone: coins have their animation started, collectibles are
 * checked against their saved done flag, and other tags pass untouched.
 */
#include "pickups/CoinRotation.h"

#include "meta/ProtectedPrefs.h"
#include "pickups/Catalogue.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Animation.h"

void CoinRotation::OnTriggerEnter(Collider& other) {
    GameObject& p = other.gameObject();
    if (p.compareTag("Coin")) {
        if (auto* spin = p.get<Animation>()) spin->Play();
    } else if (const PickupType* kind = findCollectible(p.tag())) {
        if (ProtectedPrefs::GetInt(kind->flagKey) == 1) p.setActive(false);  // hidden, not destroyed
    }
}
