/*
 * Awake prepares the saved keys that Start then reads, settles and shows. Start pays from the
 * saved count and done flag alone, so a mission without a text line is still paid.
 */
#include "pickups/MissionsList.h"

#include "meta/ProtectedPrefs.h"
#include "pickups/Catalogue.h"
#include "platform/core/SafeMath.h"

#include <string>

Text* MissionsList::line(std::string_view tag) const {
    const auto it = lines.find(tag);
    return it == lines.end() ? nullptr : it->second.get();
}

void MissionsList::Awake() {
    // The pigs' count is the marker of a first start: written first, nothing is made again once it is there.
    const char* marker = pickupType("Pig").countKey;
    if (ProtectedPrefs::HasKey(marker)) return;  // initialised before
    ProtectedPrefs::SetInt(marker, 0);
    // Keys already saved are left alone, so a paid flag survives even when the marker is absent.
    for (const PickupType* kind : missions())
        if (!ProtectedPrefs::HasKey(kind->flagKey)) ProtectedPrefs::SetInt(kind->flagKey, 0);
    for (const PickupType* kind : missions())
        if (kind->countMadeAtFirstStart && !ProtectedPrefs::HasKey(kind->countKey))
            ProtectedPrefs::SetInt(kind->countKey, 0);
    if (!ProtectedPrefs::HasKey("Potatos")) ProtectedPrefs::SetInt("Potatos", 1);  // one extra life to begin with
}

void MissionsList::Start() {
    for (const PickupType* kind : missions()) {
        const std::int32_t count = ProtectedPrefs::GetInt(kind->countKey);
        Text* text = line(kind->tag);
        // Going past the target still counts: with a target of 35, a saved 36 is paid here,
        // although the pop-up needs exactly 35.
        if (count >= kind->target) {
            if (text) text->text = missionLabel(*kind);
            if (ProtectedPrefs::GetInt(kind->flagKey) == 0) {
                // This flag stops the next start from paying again. It is set for a reward without
                // coins too, such as the sword.
                ProtectedPrefs::SetInt(kind->flagKey, 1);
                if (kind->reward.coins > 0)
                    ProtectedPrefs::SetInt("Coins", satAdd(ProtectedPrefs::GetInt("Coins"), kind->reward.coins));
            }
        } else if (text) {
            text->text = std::to_string(count) + " / " + std::to_string(kind->target);
        }
    }
}
