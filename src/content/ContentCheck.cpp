#include "content/ContentCheck.h"

#include "content/Pictures.h"
#include "content/Sounds.h"
#include "content/StreetArt.h"
#include "pickups/Catalogue.h"

#include <algorithm>
#include <stdexcept>

namespace content {
namespace {

bool among(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> contentFaults() {
    std::vector<std::string> faults;
    const auto& sounds = sounds::names();
    for (const PickupType& row : pickupTypes()) {
        const std::string tag = row.tag;
        if (*row.sound && (!among(sounds, row.sound) || sounds::isLoop(row.sound)))
            faults.push_back("pickup \"" + tag + "\": no sound effect \"" + row.sound + "\" (Sounds.cpp)");
        if (*row.picture && !pictures::isDrawn(row.picture))
            faults.push_back("pickup \"" + tag + "\": its picture \"" + row.picture +
                             "\" is not drawn (drawings() in Pictures.cpp)");
        if (row.kind != PickupClass::Coin && !*row.picture) faults.push_back("pickup \"" + tag + "\": has no picture");
    }
    const auto& cards = streetart::pickupTags();
    for (size_t i = streetart::kAtlasColumns * streetart::kAtlasRows; i < cards.size(); ++i)
        faults.push_back("pickup \"" + cards[i] + "\": no cell left for its card on the pickup atlas (StreetArt.h)");
    for (const std::string& name : pictures::drawingNames())
        if (!among(pictures::itemFieldNames(), name) && !among(pictures::powerUpFieldNames(), name) &&
            !among(pictures::iconNames(), name))
            faults.push_back("picture \"" + name + "\" is drawn, but no pickup kind, HUD or icon uses it");
    return faults;
}

void checkContent() {
    const auto faults = contentFaults();
    if (faults.empty()) return;
    std::string all = "the game's content is incomplete:";
    for (const std::string& f : faults) all += "\n  " + f;
    throw std::logic_error(all);
}

}  // namespace content
